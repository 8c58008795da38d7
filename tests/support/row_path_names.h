// Tests that run over the pixel row paths name each case after its path ("avx2").
#pragma once

#include <ostream>

#include "platform/pixel_rows/path.h"

namespace platform::pixel_rows {

inline void PrintTo(RowPath path, std::ostream* out) {
  *out << row_path_name(path);
}

}  // namespace platform::pixel_rows
