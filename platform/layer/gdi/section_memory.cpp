/*
 * Recycles byte buffers through a short list, choosing them by capacity, not size. A request the
 * list cannot meet goes on to take_kept_block(), and blocks the list drops go to
 * give_kept_block(). A buffer from the list still has its old size and bytes, so the caller must
 * set both.
 */
#include "platform/layer/gdi/section_memory.h"

#include <algorithm>
#include <utility>

#include "platform/kept_memory.h"

namespace platform::layer {

std::vector<std::uint8_t> SectionMemory::take(std::size_t bytes) {
  auto best = kept_.end();
  auto outgrown = kept_.end();
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    const std::size_t capacity = it->capacity();
    if (capacity >= bytes) {
      if (best == kept_.end() || capacity < best->capacity()) best = it;
    } else if (outgrown == kept_.end() || capacity > outgrown->capacity()) {
      outgrown = it;
    }
  }
  if (best != kept_.end()) {
    std::vector<std::uint8_t> storage = std::move(*best);
    kept_.erase(best);
    return storage;
  }
  // Only the largest of the blocks that are too small goes: with 100 and 200 bytes kept, a request
  // for 300 drops the 200.
  if (outgrown != kept_.end()) {
    give_kept_block(std::move(*outgrown));
    kept_.erase(outgrown);
  }
  std::vector<std::uint8_t> storage = take_kept_block(bytes);
  if (storage.capacity() < bytes) storage.reserve(bytes + bytes / 4);
  return storage;
}

void SectionMemory::give(std::vector<std::uint8_t> storage) {
  // A vector without memory would only use up a slot.
  if (storage.capacity() == 0) return;
  if (kept_.size() == max_kept) {
    // The smallest block is the cheapest to make again.
    const auto smallest =
        std::min_element(kept_.begin(), kept_.end(),
                         [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    // On a tie the newcomer is passed on and the list stays as it is.
    if (smallest->capacity() >= storage.capacity()) return give_kept_block(std::move(storage));
    give_kept_block(std::move(*smallest));
    kept_.erase(smallest);
  }
  kept_.push_back(std::move(storage));
}

void SectionMemory::release_all() {
  for (std::vector<std::uint8_t>& block : kept_) give_kept_block(std::move(block));
  kept_.clear();
}

SectionMemory& section_memory() {
  static SectionMemory memory;
  return memory;
}

}  // namespace platform::layer
