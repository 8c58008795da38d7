// DIB sections: 24-bit, top-down, BI_RGB bitmaps in memory, and their deletion.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/layer/gdi/objects.h"
#include "platform/layer/gdi/section_memory.h"
#include "platform/layer/runtime/trace_record.h"
#include "platform/win32.h"

namespace platform {
namespace {

using layer::number_of;

// Larger sections are refused before anything is allocated, whatever the header asks for.
constexpr std::uint64_t max_section_bytes = std::uint64_t{1} << 30;

// The height must be negative, which marks a top-down bitmap; zero and bottom-up heights are
// refused along with an empty width.
bool header_supported(const BITMAPINFOHEADER& header) {
  return header.biSize == sizeof(BITMAPINFOHEADER) && header.biPlanes == 1 &&
         header.biBitCount == 24 && header.biCompression == bi_rgb && header.biWidth > 0 &&
         header.biHeight < 0;
}

// Expects the positive sizes that header_supported lets through. Both come from 32-bit fields, so
// the stride stays below 2^33 and the product below 2^64: it cannot wrap round and slip under the
// limit.
bool size_acceptable(std::int64_t width, std::int64_t height) {
  return dib_stride(static_cast<std::uint64_t>(width)) * static_cast<std::uint64_t>(height) <=
         max_section_bytes;
}

HBITMAP create_dib_section(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                           DWORD offset) {
  if (layer::device_contexts().find(dc) == nullptr || info == nullptr || usage != dib_rgb_colors ||
      section != nullptr || offset != 0 || !header_supported(info->bmiHeader))
    return nullptr;
  const std::int64_t width = info->bmiHeader.biWidth;
  // Widened before negating, because the lowest 32-bit value has no positive counterpart. A height
  // of -480 gives 480 rows; -2^31 gives 2^31, which the size check then refuses even at width 1,
  // so the casts to int below fit.
  const std::int64_t height = -static_cast<std::int64_t>(info->bmiHeader.biHeight);
  if (!size_acceptable(width, height)) return nullptr;
  std::vector<std::uint8_t> storage = layer::section_memory().take(
      dib_stride(static_cast<std::uint64_t>(width)) * static_cast<std::size_t>(height));
  layer::DibSection made;
  made.pixels = Surface(static_cast<int>(width), static_cast<int>(height), std::move(storage));
  const std::int64_t number = layer::dib_sections().add(std::move(made));
  // Looked up again because `made` has been moved from; the caller must get the address of the
  // pixels the table holds.
  if (bits != nullptr) *bits = layer::dib_sections().find(number)->pixels.data();
  return layer::handle_from_number<HBITMAP>(number);
}

BOOL delete_object(HGDIOBJ object) {
  layer::DibSection* section = layer::dib_sections().find(object);
  // Refusing a selected section keeps the number stored in its device context valid.
  if (section == nullptr || section->selected_in != 0) return bool_false;
  // The storage is handed back for later sections before the erase, after which `section` no
  // longer points at a live entry. Once the last section is gone, the kept memory is released too.
  layer::section_memory().give(section->pixels.release_storage());
  layer::dib_sections().erase(number_of(object));
  if (layer::dib_sections().size() == 0) layer::section_memory().release_all();
  return bool_true;
}

}  // namespace

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
  // Cleared first, so a refused call leaves the caller a null pointer rather than a stale one.
  if (bits != nullptr) *bits = nullptr;
  const HBITMAP bitmap = create_dib_section(dc, info, usage, bits, section, offset);
  layer::record_call("CreateDIBSection",
                     {number_of(dc), info != nullptr ? info->bmiHeader.biWidth : 0,
                      info != nullptr ? info->bmiHeader.biHeight : 0, usage},
                     number_of(bitmap));
  return bitmap;
}

BOOL DeleteObject(HGDIOBJ object) {
  const BOOL result = delete_object(object);
  layer::record_call("DeleteObject", {number_of(object)}, result);
  return result;
}

}  // namespace platform
