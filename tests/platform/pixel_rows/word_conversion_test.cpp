// Every path of the pixel rows against the bytes a word must hold, for every row length up to a
// few steps of the widest path and some longer ones, in both word orders. Each row lies flush
// against an inaccessible page, once at its start and once at its end, so that a path reading or
// writing one byte outside the row's pixels stops the test.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "platform/pixel_rows/word_conversion.h"
#include "tests/support/row_path_names.h"
#include "tests/support/test_names.h"

namespace platform::pixel_rows {
namespace {

// Up to `capacity` bytes between two pages that can be neither read nor written.
class GuardedBytes {
 public:
  explicit GuardedBytes(std::size_t capacity) {
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    inside_ = (capacity + page_ - 1) / page_ * page_;
    void* map = mmap(nullptr, inside_ + 2 * page_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return;
    base_ = static_cast<std::uint8_t*>(map);
    if (mprotect(base_ + page_, inside_, PROT_READ | PROT_WRITE) != 0) {
      munmap(base_, inside_ + 2 * page_);
      base_ = nullptr;
    }
  }
  ~GuardedBytes() {
    if (base_ != nullptr) munmap(base_, inside_ + 2 * page_);
  }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  bool mapped() const { return base_ != nullptr; }
  // `size` bytes right after the first guard page, or right before the second.
  std::span<std::uint8_t> at_start(std::size_t size) { return {base_ + page_, size}; }
  std::span<std::uint8_t> at_end(std::size_t size) {
    return {base_ + page_ + inside_ - size, size};
  }

 private:
  std::size_t page_ = 0;
  std::size_t inside_ = 0;
  std::uint8_t* base_ = nullptr;
};

constexpr WordOrder orders[] = {WordOrder::blue_first, WordOrder::blue_last};

const char* order_name(WordOrder order) {
  return order == WordOrder::blue_first ? "blue first" : "blue last";
}

// Every length up to six steps of the widest path (32 pixels), then lengths around its steps
// and screen widths.
std::vector<std::size_t> row_lengths() {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 200; ++n) lengths.push_back(n);
  for (const std::size_t n : {255u, 256u, 257u, 1000u, 1023u, 1919u, 1920u, 1921u, 3840u}) {
    lengths.push_back(n);
  }
  return lengths;
}

// Where blue, green, red and the unused byte sit in a word.
struct Places {
  std::size_t blue, green, red, unused;
};

Places places(WordOrder order) {
  return order == WordOrder::blue_first ? Places{0, 1, 2, 3} : Places{3, 2, 1, 0};
}

void fill_random(std::span<std::uint8_t> bytes, std::mt19937& random) {
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
}

class PixelRowsTest : public testing::TestWithParam<RowPath> {
 protected:
  void SetUp() override {
    if (!row_path_available(GetParam())) {
      GTEST_SKIP() << "this processor cannot run the " << row_path_name(GetParam()) << " path";
    }
    ASSERT_TRUE(pixels_.mapped() && words_.mapped()) << "cannot map the guarded rows";
  }

  static constexpr std::size_t longest = 3840;
  GuardedBytes pixels_{3 * longest};
  GuardedBytes words_{4 * longest};
};

TEST_P(PixelRowsTest, PixelsBecomeWordsWithinTheRowsBytes) {
  std::mt19937 random(1);
  for (const WordOrder order : orders) {
    const Places at = places(order);
    for (const std::size_t count : row_lengths()) {
      for (const bool flush_end : {false, true}) {
        const auto pixels = flush_end ? pixels_.at_end(3 * count) : pixels_.at_start(3 * count);
        const auto words = flush_end ? words_.at_end(4 * count) : words_.at_start(4 * count);
        fill_random(pixels, random);
        fill_random(words, random);
        pixels_to_words(GetParam(), order, pixels, words);
        for (std::size_t i = 0; i < count; ++i) {
          const std::uint8_t* word = words.data() + 4 * i;
          const std::uint8_t* pixel = pixels.data() + 3 * i;
          const bool right = word[at.blue] == pixel[0] && word[at.green] == pixel[1] &&
                             word[at.red] == pixel[2] && word[at.unused] == 0;
          ASSERT_TRUE(right) << order_name(order) << ", " << count << " pixels, pixel " << i;
        }
      }
    }
  }
}

TEST_P(PixelRowsTest, WordsBecomePixelsWithinTheRowsBytes) {
  std::mt19937 random(2);
  for (const WordOrder order : orders) {
    const Places at = places(order);
    for (const std::size_t count : row_lengths()) {
      for (const bool flush_end : {false, true}) {
        const auto words = flush_end ? words_.at_end(4 * count) : words_.at_start(4 * count);
        const auto pixels = flush_end ? pixels_.at_end(3 * count) : pixels_.at_start(3 * count);
        fill_random(words, random);  // the unused bytes too: they must not come through
        fill_random(pixels, random);
        words_to_pixels(GetParam(), order, words, pixels);
        for (std::size_t i = 0; i < count; ++i) {
          const std::uint8_t* word = words.data() + 4 * i;
          const std::uint8_t* pixel = pixels.data() + 3 * i;
          const bool right =
              pixel[0] == word[at.blue] && pixel[1] == word[at.green] && pixel[2] == word[at.red];
          ASSERT_TRUE(right) << order_name(order) << ", " << count << " pixels, pixel " << i;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, PixelRowsTest, testing::ValuesIn(all_row_paths()),
                         twirlix_test::NameFromPrintTo());

}  // namespace
}  // namespace platform::pixel_rows
