/*
 * Recycles large byte vectors through one shared list under a mutex: giving moves a block in and
 * taking moves it out, so a block has one owner at a time. Only giving checks the hold count;
 * taking needs no check, since the list is empty while there are no holds. The surface functions
 * go through the same two calls.
 */
#include "platform/kept_memory.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// `bytes` is the sum of the blocks' capacities, not their sizes, and changes under the same lock
// as `blocks`.
struct Kept {
  std::mutex mutex;
  int holds = 0;
  std::size_t bytes = 0;
  std::vector<std::vector<std::uint8_t>> blocks;
};

Kept& kept() {
  static Kept the_kept;
  return the_kept;
}

}  // namespace

std::vector<std::uint8_t> take_kept_block(std::size_t bytes) {
  if (bytes == 0) return {};
  Kept& k = kept();
  const std::lock_guard<std::mutex> lock(k.mutex);
  auto best = k.blocks.end();
  // Best fit: with 8, 4 and 2 MiB kept, a request for 3 MiB takes the 4 MiB block and leaves the 8
  // for a larger one.
  for (auto it = k.blocks.begin(); it != k.blocks.end(); ++it) {
    if (it->capacity() >= bytes && (best == k.blocks.end() || it->capacity() < best->capacity()))
      best = it;
  }
  if (best == k.blocks.end()) return {};
  std::vector<std::uint8_t> block = std::move(*best);
  k.blocks.erase(best);
  k.bytes -= block.capacity();
  return block;
}

void give_kept_block(std::vector<std::uint8_t> block) {
  const std::size_t size = block.capacity();
  if (size < least_kept_bytes || size > most_kept_bytes) return;
  Kept& k = kept();
  std::vector<std::uint8_t> dropped;  // freed once the lock is let go
  const std::lock_guard<std::mutex> lock(k.mutex);
  if (k.holds == 0) return;
  // With 300, 190 and 10 MiB kept, a new 20 MiB block would make 520, over 512; the 10 goes and
  // 510 fits. The size check above ensures that an emptied list has room.
  while (!k.blocks.empty() &&
         (k.blocks.size() == most_kept_blocks || k.bytes + size > most_kept_bytes)) {
    const auto smallest =
        std::min_element(k.blocks.begin(), k.blocks.end(),
                         [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    if (smallest->capacity() >= size) return;  // the new block is the cheapest to make again
    k.bytes -= smallest->capacity();
    dropped = std::move(*smallest);
    k.blocks.erase(smallest);
  }
  k.bytes += size;
  k.blocks.push_back(std::move(block));
}

void hold_kept_memory() {
  Kept& k = kept();
  const std::lock_guard<std::mutex> lock(k.mutex);
  ++k.holds;
}

void release_kept_memory() {
  // Declared before the lock, so destroyed after it: other threads do not wait while the blocks
  // are freed.
  std::vector<std::vector<std::uint8_t>> freed;
  Kept& k = kept();
  const std::lock_guard<std::mutex> lock(k.mutex);
  // A release without a hold changes nothing, so the count cannot go negative.
  if (k.holds > 0 && --k.holds == 0) {
    freed = std::exchange(k.blocks, {});
    k.bytes = 0;
  }
}

std::size_t kept_bytes() {
  Kept& k = kept();
  const std::lock_guard<std::mutex> lock(k.mutex);
  return k.bytes;
}

Surface kept_surface(int width, int height) {
  // The sides are tested before the casts, which would turn a negative one into a huge size.
  const std::size_t bytes =
      width > 0 && height > 0
          ? dib_stride(static_cast<std::uint64_t>(width)) * static_cast<std::size_t>(height)
          : 0;
  return Surface::uncleared(width, height, take_kept_block(bytes));
}

void give_kept_surface(Surface& surface) {
  give_kept_block(surface.release_storage());
}

}  // namespace platform
