/*
 * Copies from the front of a view and shrinks it, so 10 bytes read by fours give 4, 4, 2, then 0.
 */
#include "effect/store/byte_source.h"

#include <algorithm>
#include <cstring>

namespace effect::store {

std::size_t MemoryByteSource::read(std::span<std::uint8_t> buffer) {
  const std::size_t bytes = std::min(buffer.size(), bytes_.size());
  if (bytes != 0) std::memcpy(buffer.data(), bytes_.data(), bytes);
  bytes_ = bytes_.subspan(bytes);
  return bytes;
}

}  // namespace effect::store
