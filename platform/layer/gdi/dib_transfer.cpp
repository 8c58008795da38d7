// Scan-line transfers between a DIB section and a caller's buffer of the same size and layout.
// Scan lines count from the bottom: scan line k is row height − 1 − k. A section selected into a
// context is refused, as Win32 wants it deselected first.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/layer/gdi/objects.h"
#include "platform/layer/runtime/trace_record.h"
#include "platform/win32.h"

namespace platform {
namespace {

using layer::number_of;

// The rows a transfer moves, top first, or nothing when the call is refused.
struct Transfer {
  Surface* pixels = nullptr;
  std::int64_t first_row = 0;
  std::int64_t rows = 0;
};

bool header_matches(const BITMAPINFOHEADER& header, const Surface& pixels) {
  return header.biSize == sizeof(BITMAPINFOHEADER) && header.biPlanes == 1 &&
         header.biBitCount == 24 && header.biCompression == bi_rgb &&
         header.biWidth == pixels.width() &&
         header.biHeight == -static_cast<std::int64_t>(pixels.height());
}

Transfer plan_transfer(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  layer::DibSection* section = layer::dib_sections().find(bitmap);
  if (layer::device_contexts().find(dc) == nullptr || section == nullptr ||
      section->selected_in != 0 || bits == nullptr || info == nullptr || usage != dib_rgb_colors ||
      !header_matches(info->bmiHeader, section->pixels))
    return {};
  const std::int64_t height = section->pixels.height();
  const std::int64_t end = std::min<std::int64_t>(std::int64_t{start} + lines, height);
  if (start >= end) return {};
  // Scan lines start .. end − 1 are rows height − end .. height − 1 − start.
  return Transfer{&section->pixels, height - end, end - start};
}

std::size_t pixel_bytes(const Surface& pixels) {
  return 3 * static_cast<std::size_t>(pixels.width());
}

// Where row `row` starts in the caller's buffer, whose rows are padded as the section's are;
// plan_transfer only gives rows inside the section, so `row` is never negative.
std::size_t buffer_offset(const Surface& pixels, std::int64_t row) {
  return static_cast<std::size_t>(row) * pixels.stride();
}

int get_dib_bits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
                 UINT usage) {
  const Transfer transfer = plan_transfer(dc, bitmap, start, lines, bits, info, usage);
  auto* buffer = static_cast<std::uint8_t*>(bits);
  for (std::int64_t r = transfer.first_row; r < transfer.first_row + transfer.rows; ++r) {
    const int row = static_cast<int>(r);
    std::memcpy(buffer + buffer_offset(*transfer.pixels, r), transfer.pixels->row(row),
                pixel_bytes(*transfer.pixels));
  }
  return static_cast<int>(transfer.rows);
}

int set_dib_bits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                 const BITMAPINFO* info, UINT usage) {
  const Transfer transfer = plan_transfer(dc, bitmap, start, lines, bits, info, usage);
  const auto* buffer = static_cast<const std::uint8_t*>(bits);
  // Only pixel bytes move, so the section's row padding stays zero.
  for (std::int64_t r = transfer.first_row; r < transfer.first_row + transfer.rows; ++r) {
    const int row = static_cast<int>(r);
    std::memcpy(transfer.pixels->row(row), buffer + buffer_offset(*transfer.pixels, r),
                pixel_bytes(*transfer.pixels));
  }
  return static_cast<int>(transfer.rows);
}

}  // namespace

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage) {
  const int moved = get_dib_bits(dc, bitmap, start, lines, bits, info, usage);
  layer::record_call("GetDIBits", {number_of(dc), number_of(bitmap), start, lines, usage}, moved);
  return moved;
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
  const int moved = set_dib_bits(dc, bitmap, start, lines, bits, info, usage);
  layer::record_call("SetDIBits", {number_of(dc), number_of(bitmap), start, lines, usage}, moved);
  return moved;
}

}  // namespace platform
