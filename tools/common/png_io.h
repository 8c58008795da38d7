// Reading and writing PNG pictures as Surfaces (24-bit, blue-green-red rows), through libpng's
// simplified API. Any PNG libpng reads is accepted: grey, palette and 16-bit pictures are
// converted to 8-bit colour, and a picture with transparency is shown over black. Writing is
// lossless 8-bit RGB, through a ReplacingFile (tools/common/replacing_file.h): the file named
// appears whole or not at all, and a failed write leaves what was there before.
//
// Pictures are capped (kMaxPictureSide on either side, kMaxPicturePixels in all) before anything
// is allocated, so a hostile header cannot make the tool allocate gigabytes.
#pragma once

#include <string>

#include "platform/surface.h"

namespace tools::common {

constexpr int kMaxPictureSide = 16384;
constexpr long long kMaxPicturePixels = 1LL << 25;  // 32 M pixels, 96 MB as a Surface

// `what` names the picture in error messages ("form picture", "desktop"). Throws a ToolError.
platform::Surface read_png(const std::string& path, const std::string& what);
void write_png(const std::string& path, const platform::Surface& picture);

}  // namespace tools::common
