// Scan-line transfers between a DIB section and a caller's buffer of the same size and layout.
// Scan lines count from the bottom: scan line k is row height − 1 − k. A section selected into a
// context is refused, as Win32 wants it deselected first.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/changed_rows.h"
#include "platform/layer/gdi/objects.h"
#include "platform/layer/rects.h"
#include "platform/layer/runtime/trace_record.h"
#include "platform/win32.h"

namespace platform {
namespace {

using layer::number_of;

// The rows a transfer moves, top first, or nothing when the call is refused.
struct Transfer {
  layer::DibSection* section = nullptr;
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
  return Transfer{section, &section->pixels, height - end, end - start};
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

// Moves the columns [left, left + width) of the transfer's rows [top, top + height) from the
// buffer. Only pixel bytes move, so the section's row padding stays zero.
void move_rows(const Transfer& transfer, const std::uint8_t* buffer, const Rect& part) {
  const std::size_t offset = 3 * static_cast<std::size_t>(part.left);
  const std::size_t bytes = 3 * static_cast<std::size_t>(part.width);
  for (std::int64_t r = part.top; r < std::int64_t{part.top} + part.height; ++r) {
    std::memcpy(transfer.pixels->row(static_cast<int>(r)) + offset,
                buffer + buffer_offset(*transfer.pixels, r) + offset, bytes);
  }
}

Rect rows_of(const Transfer& transfer) {
  return Rect{0, static_cast<int>(transfer.first_row), transfer.pixels->width(),
              static_cast<int>(transfer.rows)};
}

int set_dib_bits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                 const BITMAPINFO* info, UINT usage) {
  const Transfer transfer = plan_transfer(dc, bitmap, start, lines, bits, info, usage);
  if (transfer.rows == 0) return 0;
  move_rows(transfer, static_cast<const std::uint8_t*>(bits), rows_of(transfer));
  transfer.section->tracked_rows = nullptr;
  return static_cast<int>(transfer.rows);
}

#ifndef NDEBUG
// Whether the buffer matches the section outside `changed` in the transfer's rows: the promise
// a tracked write makes, checked where checks cost nothing that matters.
bool unchanged_outside(const Transfer& transfer, const std::uint8_t* buffer, const Rect& changed) {
  const Surface& pixels = *transfer.pixels;
  for (std::int64_t r = transfer.first_row; r < transfer.first_row + transfer.rows; ++r) {
    const std::uint8_t* have = pixels.row(static_cast<int>(r));
    const std::uint8_t* given = buffer + buffer_offset(pixels, r);
    const bool inside_rows = r >= changed.top && r < std::int64_t{changed.top} + changed.height;
    const std::size_t left = inside_rows ? 3 * static_cast<std::size_t>(changed.left) : 0;
    const std::size_t right =
        inside_rows ? 3 * static_cast<std::size_t>(changed.left + changed.width) : 0;
    if (std::memcmp(have, given, left) != 0 ||
        std::memcmp(have + right, given + right, pixel_bytes(pixels) - right) != 0)
      return false;
  }
  return true;
}
#endif

int move_changed_rows(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                      const BITMAPINFO* info, UINT usage, const Rect& changed) {
  const Transfer transfer = plan_transfer(dc, bitmap, start, lines, bits, info, usage);
  if (transfer.rows == 0) return 0;
  const auto* buffer = static_cast<const std::uint8_t*>(bits);
  layer::DibSection& section = *transfer.section;
  const Rect all = rows_of(transfer);
  if (section.tracked_rows != bits) {
    move_rows(transfer, buffer, all);
    section.tracked_rows = bits;
    section.damage = Rect{0, 0, section.pixels.width(), section.pixels.height()};
    return static_cast<int>(transfer.rows);
  }
  const Rect part = layer::intersect(changed, all);
#ifndef NDEBUG
  if (!unchanged_outside(transfer, buffer, part)) {
    std::fprintf(stderr, "set_changed_rows: the buffer changed outside the rectangle given\n");
    std::abort();
  }
#endif
  move_rows(transfer, buffer, part);
  section.damage = layer::unite(section.damage, part);
  return static_cast<int>(transfer.rows);
}

}  // namespace

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage) {
  const int moved = get_dib_bits(dc, bitmap, start, lines, bits, info, usage);
  layer::record_call("GetDIBits", {number_of(dc), number_of(bitmap), start, lines, usage}, moved);
  return moved;
}

int set_changed_rows(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                     const BITMAPINFO* info, UINT usage, const Rect& changed) {
  const int moved = move_changed_rows(dc, bitmap, start, lines, bits, info, usage, changed);
  layer::record_call("SetDIBits", {number_of(dc), number_of(bitmap), start, lines, usage}, moved);
  return moved;
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
  const int moved = set_dib_bits(dc, bitmap, start, lines, bits, info, usage);
  layer::record_call("SetDIBits", {number_of(dc), number_of(bitmap), start, lines, usage}, moved);
  return moved;
}

}  // namespace platform
