// Writing a picture as a PNG fast, for the frames of a render, where the time taken matters more
// than the size of the file: the rows go unfiltered through zlib's fastest level, cut into bands
// that are compressed side by side on several threads. Each band is a deflate run of its own,
// brought to a byte boundary with a sync flush, so the bands follow one another as one zlib stream
// (the checksums are joined) and any PNG reader reads the file as one image: lossless 8-bit RGB,
// the same pixels write_png writes.
#pragma once

#include <string>

#include "platform/surface.h"

namespace tools::common {

// Throws a ToolError when the file cannot be written, and then leaves whatever was at `path` as it
// was (see replacing_file.h).
void write_png_fast(const std::string& path, const platform::Surface& picture);

}  // namespace tools::common
