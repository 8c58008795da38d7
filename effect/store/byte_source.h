// ByteSource: where the raster reader takes its bytes from, one read at a time, as ReadFile gives
// them: a read returns up to the bytes asked for, fewer only at the end (or on a failure), and 0
// once nothing is left. The stored pair's reader (PairReader) reads an open file through it; tests,
// the fuzzer and the benchmarks read memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace effect::store {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills the front of `buffer` and returns how many bytes it filled (at most buffer.size()).
  virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;
};

class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t read(std::span<std::uint8_t> buffer) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace effect::store
