/*
 * Filters the full list of paths by what the processor supports, once, and answers the
 * availability questions from that kept result. The list runs from plainest to preferred, so the
 * last survivor is the best path.
 */
#include "platform/pixel_rows/path.h"

#include <array>
#include <cstddef>

#include "platform/machine/cpu.h"
#include "platform/machine/runnable.h"
#include "platform/pixel_rows/kernels.h"

namespace platform::pixel_rows {
namespace {

bool processor_has(RowPath path) {
#ifdef TWIRLIX_PIXEL_ROWS_X86
  switch (path) {
    case RowPath::portable:
      return true;
    case RowPath::ssse3:
      return machine::cpu().ssse3;
    case RowPath::avx2:
      return machine::cpu().avx2;
  }
  return false;
#else
  return path == RowPath::portable;
#endif
}

constexpr std::array<RowPath, 3> every_path{RowPath::portable, RowPath::ssse3, RowPath::avx2};

const machine::Runnable<RowPath, every_path.size()>& runnable() {
  // Built on the first call and kept for the rest of the program, so the spans handed out stay
  // valid.
  static const machine::Runnable<RowPath, every_path.size()> found(every_path, processor_has);
  return found;
}

}  // namespace

std::string_view row_path_name(RowPath path) {
  switch (path) {
    case RowPath::portable:
      return "portable";
    case RowPath::ssse3:
      return "ssse3";
    case RowPath::avx2:
      return "avx2";
  }
  return "unknown";
}

std::span<const RowPath> all_row_paths() {
  return every_path;
}

bool row_path_available(RowPath path) {
  for (const RowPath each : available_row_paths()) {
    if (each == path) return true;
  }
  return false;
}

std::span<const RowPath> available_row_paths() {
  return runnable().ways();
}

RowPath best_row_path() {
  // The list is never empty, since processor_has accepts portable in either build; with SSSE3 but
  // no AVX2 this gives ssse3.
  return available_row_paths().back();
}

}  // namespace platform::pixel_rows
