// Kept memory: the large blocks an effect lets go of (its pixel buffers, and on Linux the memory
// of the layer's sections), kept for the next effect and the next life of a form rather than
// given back to the system. A block given back and taken again is mapped, faulted in and cleared
// by the system each time: for a large form, as long as the rest of its life together.
//
// Blocks are kept only while a component holds them (hold_kept_memory(), one hold per component
// from its making to its end): when the last hold goes, every kept block is freed, so a freed
// form frees its memory. At most `most_kept_blocks` blocks and `most_kept_bytes` bytes are kept
// (the largest are kept first: they cost the most to make again), and no block below
// `least_kept_bytes`, which the allocator serves well itself. Any thread may call these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/api.h"
#include "platform/surface.h"

namespace platform {

inline constexpr std::size_t most_kept_blocks = 12;
inline constexpr std::size_t most_kept_bytes = std::size_t{512} << 20;
inline constexpr std::size_t least_kept_bytes = std::size_t{1} << 20;

// The smallest kept block that holds `bytes`, as it was given back (its bytes as they were); an
// empty vector without capacity when none does.
TWIRLIX_PLATFORM_API std::vector<std::uint8_t> take_kept_block(std::size_t bytes);
// Keeps `block` while a hold lasts and it fits the bounds; frees it otherwise.
TWIRLIX_PLATFORM_API void give_kept_block(std::vector<std::uint8_t> block);

TWIRLIX_PLATFORM_API void hold_kept_memory();
// Ends one hold; the last frees every kept block.
TWIRLIX_PLATFORM_API void release_kept_memory();

// What is kept now (tests, benchmarks).
TWIRLIX_PLATFORM_API std::size_t kept_bytes();

// A surface over a kept block, with only its pad bytes cleared (Surface::uncleared): for a caller
// about to write every pixel. Fresh memory when no block is kept.
TWIRLIX_PLATFORM_API Surface kept_surface(int width, int height);
// Gives the surface's memory back to be kept, leaving it empty.
TWIRLIX_PLATFORM_API void give_kept_surface(Surface& surface);

}  // namespace platform
