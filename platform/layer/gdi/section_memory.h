// SectionMemory: the memory of deleted DIB sections, kept for the next ones. Every frame of an
// effect makes and deletes a section of about the size of the last; taking fresh memory for each
// would fault in and clear its pages anew every frame. A section made from kept memory is zeroed
// all the same, as a new section must be: its caller gets a pointer to its bits.
//
// Only a few blocks are kept here. A block that a request outgrows is let go (an opening's frames
// grow, so the block before is not wanted again), and everything kept is let go once no section
// is left alive: to the memory a form keeps between its effects and lives (platform/kept_memory.h),
// which new sections draw on too, and which frees it when the form is freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::layer {

class SectionMemory {
 public:
  // Storage holding at least `bytes`, kept or new. A new block has room to grow by a quarter
  // (untouched, so it costs no memory until a larger section uses it).
  std::vector<std::uint8_t> take(std::size_t bytes);
  void give(std::vector<std::uint8_t> storage);
  // Hands every block on to the memory kept between effects (platform/kept_memory.h).
  void release_all();

 private:
  static constexpr std::size_t max_kept = 4;
  std::vector<std::vector<std::uint8_t>> kept_;
};

// The one store of the layer, beside its handle tables.
SectionMemory& section_memory();

}  // namespace platform::layer
