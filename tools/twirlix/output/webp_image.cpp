/*
 * Holds one picture in libwebp's ARGB form and encodes it without loss into a byte vector.
 * set_rows may replace just a band of rows; the others keep what they held, so every row must have
 * been set once before the first encode. The same picture can then be updated and encoded again.
 */
#include "tools/twirlix/output/webp_image.h"

#include <cassert>
#include <cstddef>
#include <string>

#include "tools/common/tool_error.h"

namespace tools::twirlix {
namespace {

WebPConfig lossless_config(const WebpEffort& effort) {
  WebPConfig config;
  if (!WebPConfigInit(&config)) throw tools::common::failure("libwebp: version mismatch");
  config.lossless = 1;
  config.exact = 1;
  config.method = effort.method;
  // In lossless mode this sets how hard libwebp works at compression, not how much detail is lost.
  config.quality = effort.quality;
  return config;
}

// libwebp hands over the output in pieces, so each is added at the end; returning 0 would abort
// the encoding.
int append_to_vector(const std::uint8_t* data, std::size_t size, const WebPPicture* picture) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(picture->custom_ptr);
  out->insert(out->end(), data, data + size);
  return 1;
}

std::string encoding_error(WebPEncodingError error) {
  switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_ENC_ERROR_BAD_DIMENSION:
      return "a size it cannot encode";
    case VP8_ENC_ERROR_FILE_TOO_BIG:
      return "the image would be too big";
    default:
      return "error " + std::to_string(static_cast<int>(error));
  }
}

}  // namespace

WebpImage::WebpImage(int width, int height) {
  if (!WebPPictureInit(&picture_)) throw tools::common::failure("libwebp: version mismatch");
  // Must be set before WebPPictureAlloc, which uses it to choose between ARGB and YUV buffers.
  picture_.use_argb = 1;
  picture_.width = width;
  picture_.height = height;
  if (!WebPPictureAlloc(&picture_)) {
    throw tools::common::failure("libwebp cannot hold a " + std::to_string(width) + "x" +
                                 std::to_string(height) + " frame: out of memory");
  }
}

WebpImage::~WebpImage() {
  WebPPictureFree(&picture_);
}

void WebpImage::set_rows(int first, int rows, const std::uint8_t* bgr) {
  assert(first >= 0 && rows >= 0 && first + rows <= picture_.height);
  const auto width = static_cast<std::size_t>(picture_.width);
  for (int r = 0; r < rows; ++r) {
    // The stride counts pixels, not bytes, and may be larger than the width.
    std::uint32_t* out = picture_.argb + static_cast<std::size_t>(first + r) *
                                             static_cast<std::size_t>(picture_.argb_stride);
    const std::uint8_t* in = bgr + 3 * width * static_cast<std::size_t>(r);
    for (std::size_t x = 0; x < width; ++x) {
      // Alpha is always opaque. Input bytes 0x10, 0x20, 0x30 become 0xFF302010.
      out[x] = 0xFF000000u | std::uint32_t{in[3 * x + 2]} << 16 |
               std::uint32_t{in[3 * x + 1]} << 8 | std::uint32_t{in[3 * x]};
    }
  }
}

std::vector<std::uint8_t> WebpImage::encode(const WebpEffort& effort) {
  const WebPConfig config = lossless_config(effort);
  std::vector<std::uint8_t> bytes;
  picture_.writer = append_to_vector;
  picture_.custom_ptr = &bytes;
  const int encoded = WebPEncode(&config, &picture_);
  // `bytes` is local while the picture outlives this call, so the pointer to it is cleared on
  // failure too, before the throw.
  picture_.writer = nullptr;
  picture_.custom_ptr = nullptr;
  if (!encoded) {
    throw tools::common::failure("libwebp cannot encode a frame: " +
                                 encoding_error(picture_.error_code));
  }
  return bytes;
}

}  // namespace tools::twirlix
