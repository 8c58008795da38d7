// The ways a row of 24-bit pixels becomes a row of 32-bit words and back (word_conversion.h): a
// portable loop for every machine, and byte shuffles for x86-64 processors with SSSE3 or AVX2, all
// giving the same bytes. Callers take the best this machine runs; tests name each path to compare
// it with the portable one, and benchmarks to time it. Nothing here reads the environment or keeps
// a choice of its own.
#pragma once

#include <span>
#include <string_view>

namespace platform::pixel_rows {

enum class RowPath { portable, ssse3, avx2 };

// "portable", "ssse3", "avx2".
std::string_view row_path_name(RowPath path);
// Every path, in the order above.
std::span<const RowPath> all_row_paths();

bool row_path_available(RowPath path);
// The paths this machine can run, the portable one first.
std::span<const RowPath> available_row_paths();
RowPath best_row_path();

}  // namespace platform::pixel_rows
