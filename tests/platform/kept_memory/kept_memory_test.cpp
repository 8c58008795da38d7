// The memory kept between effects: kept only while a component holds it, freed with the last
// hold, within its bounds, and handed out as it was left.
#include "platform/kept_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace platform {
namespace {

std::vector<std::uint8_t> block_of(std::size_t bytes, std::uint8_t value) {
  return std::vector<std::uint8_t>(bytes, value);
}

class KeptMemoryTest : public ::testing::Test {
 protected:
  // The kept blocks outlive a single test, so one that left any behind would fail the next test
  // here.
  void SetUp() override { ASSERT_EQ(kept_bytes(), 0u) << "no component holds memory"; }
};

TEST_F(KeptMemoryTest, NothingIsKeptWithoutAHold) {
  // The block is big enough to be kept, so only the missing hold can be why it is dropped.
  give_kept_block(block_of(least_kept_bytes, 1));
  EXPECT_EQ(kept_bytes(), 0u);
  EXPECT_EQ(take_kept_block(1).capacity(), 0u);
}

TEST_F(KeptMemoryTest, ABlockIsHandedOutAsItWasLeftUntilTheLastHoldEnds) {
  hold_kept_memory();
  hold_kept_memory();  // two forms
  std::vector<std::uint8_t> given = block_of(2 * least_kept_bytes, 7);
  // Noted before the move, so that the same address later proves the block itself came back, not a
  // copy.
  const std::uint8_t* memory = given.data();
  give_kept_block(std::move(given));
  EXPECT_EQ(take_kept_block(3 * least_kept_bytes).capacity(), 0u) << "none large enough";
  std::vector<std::uint8_t> taken = take_kept_block(least_kept_bytes);
  EXPECT_EQ(taken.data(), memory);
  EXPECT_EQ(taken.size(), 2 * least_kept_bytes);
  EXPECT_EQ(taken[12345], 7) << "not cleared";
  give_kept_block(std::move(taken));
  release_kept_memory();
  EXPECT_EQ(kept_bytes(), 2 * least_kept_bytes) << "the other form still holds it";
  release_kept_memory();
  EXPECT_EQ(kept_bytes(), 0u) << "the last form freed it";
  // Were the count to drop below zero here, the single hold that follows would not be enough to
  // keep a block.
  release_kept_memory();  // one release too many changes nothing
  hold_kept_memory();
  give_kept_block(block_of(least_kept_bytes, 1));
  EXPECT_EQ(kept_bytes(), least_kept_bytes);
  release_kept_memory();
  EXPECT_EQ(kept_bytes(), 0u);
}

TEST_F(KeptMemoryTest, KeepsTheLargestBlocksWithinItsBounds) {
  hold_kept_memory();
  give_kept_block(block_of(least_kept_bytes - 1, 1));
  EXPECT_EQ(kept_bytes(), 0u) << "small blocks are the allocator's";
  // Sizes run from 1 to most_kept_blocks + 3 times the least, smallest first, so the last three
  // push out sizes 1, 2 and 3 and leave 4 as the smallest.
  for (std::size_t i = 0; i < most_kept_blocks + 3; ++i)
    give_kept_block(block_of(least_kept_bytes * (i + 1), 1));
  std::size_t blocks = 0;
  std::size_t smallest = SIZE_MAX;
  // Each block taken is freed rather than given back, so the loop drains the store until an empty
  // vector, of capacity 0, ends it.
  for (std::vector<std::uint8_t> b = take_kept_block(1); b.capacity() != 0;
       b = take_kept_block(1)) {
    ++blocks;
    smallest = std::min(smallest, b.capacity());
  }
  EXPECT_EQ(blocks, most_kept_blocks);
  EXPECT_EQ(smallest, least_kept_bytes * 4) << "the three smallest went";
  release_kept_memory();
}

TEST_F(KeptMemoryTest, AKeptSurfaceHasItsSizeAndZeroPadding) {
  hold_kept_memory();
  give_kept_block(block_of(least_kept_bytes, 0xEE));
  // A row is 1001 * 3 = 3003 bytes, rounded up to a multiple of 4, so byte 3003 is the padding; it
  // held 0xEE before and must have been cleared.
  Surface surface = kept_surface(1001, 3);  // stride 3004: a pad byte a row
  EXPECT_EQ(surface.stride(), 3004u);
  EXPECT_EQ(surface.row(1)[3003], 0);
  EXPECT_EQ(surface.row(1)[0], 0xEE) << "the pixels are the caller's to write";
  give_kept_surface(surface);
  EXPECT_TRUE(surface.empty());
  // The whole block returns to the store, not just the 3 * 3004 = 9012 bytes the surface used.
  EXPECT_EQ(kept_bytes(), least_kept_bytes);
  release_kept_memory();
}

}  // namespace
}  // namespace platform
