// Block transfers between device contexts: BitBlt copies, StretchBlt scales by nearest neighbour
// sampled at pixel centres. Only SRCCOPY is offered. Whatever part of a transfer falls outside the
// target or the source leaves the target's bytes as they were.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/layer/gdi/canvas.h"
#include "platform/layer/gdi/row_sampler.h"
#include "platform/layer/gdi/screen_mirror.h"
#include "platform/layer/runtime/handle_numbers.h"
#include "platform/layer/runtime/trace_record.h"
#include "platform/win32.h"

namespace platform {
namespace {

using layer::Canvas;
using layer::number_of;

// A copy of width × height pixels from (source_x, source_y) to (x, y); 64 bits so that no
// position or size from a caller can wrap while it is clipped.
struct Span {
  std::int64_t x, y, source_x, source_y, width, height;
};

void clip_low(std::int64_t& target, std::int64_t& source, std::int64_t& size) {
  const std::int64_t shift = std::max<std::int64_t>({0, -target, -source});
  target += shift;
  source += shift;
  size -= shift;
}

Span clip_to_both(Span span, const Canvas& target, const Canvas& source) {
  clip_low(span.x, span.source_x, span.width);
  clip_low(span.y, span.source_y, span.height);
  span.width =
      std::min<std::int64_t>({span.width, target.width() - span.x, source.width() - span.source_x});
  span.height = std::min<std::int64_t>(
      {span.height, target.height() - span.y, source.height() - span.source_y});
  return span;
}

// Whether the copy takes in the whole bitmap on one side from its top-left corner, so that the
// Display's own clipping at the screen's edges is the copy's.
bool covers(const Span& span, int x, int y, int source_x, int source_y, const Canvas& target,
            const Canvas& source) {
  const bool whole_source = source.pixels() != nullptr && source_x == 0 && source_y == 0 &&
                            span.width == source.width() && span.height == source.height() &&
                            span.x == x && span.y == y;
  const bool whole_target = target.writable_pixels() != nullptr && x == 0 && y == 0 &&
                            span.width == target.width() && span.height == target.height() &&
                            span.source_x == source_x && span.source_y == source_y;
  return (whole_source && target.pixels() == nullptr) ||
         (whole_target && source.pixels() == nullptr);
}

// A read from the screen (no pixels of its own) went through only while the display sees it.
BOOL screen_read(const Surface* source_pixels, Rect area) {
  return source_pixels != nullptr || current_display().reads_area(area) ? bool_true : bool_false;
}

BOOL bit_blt(HDC target_dc, int x, int y, int width, int height, HDC source_dc, int source_x,
             int source_y, DWORD rop) {
  if (rop != srccopy || width <= 0 || height <= 0) return bool_false;
  std::optional<Canvas> target = Canvas::of(target_dc);
  const std::optional<Canvas> source = Canvas::of(source_dc);
  if (!target || !source) return bool_false;
  target->untrack();
  const Span span = clip_to_both({x, y, source_x, source_y, width, height}, *target, *source);
  if (span.width <= 0 || span.height <= 0) return bool_true;
  Surface* target_pixels = target->writable_pixels();
  const Surface* source_pixels = source->pixels();
  if (target_pixels != nullptr && source_pixels != nullptr && target_pixels != source_pixels) {
    copy_clipped(*target_pixels, x, y, width, height, *source_pixels, source_x, source_y);
    return bool_true;
  }
  if (target_pixels != source_pixels && covers(span, x, y, source_x, source_y, *target, *source)) {
    // One side is the screen and the other a whole bitmap from its corner: the Display reads
    // into the bitmap or writes from it directly, clipping as the copy would.
    if (source->section() != nullptr) {
      layer::show_section(source->section_number(), *source->section(), x, y);
      return bool_true;
    }
    if (source_pixels != nullptr) {
      target->write(x, y, *source_pixels);
      return bool_true;
    }
    source->read(source_x, source_y, *target_pixels);
    return screen_read(source_pixels, Rect{source_x, source_y, static_cast<int>(span.width),
                                           static_cast<int>(span.height)});
  }
  // Through a copy: the screen is reached only through its Display, and a context copying onto
  // itself must read every pixel before it writes one.
  Surface piece(static_cast<int>(span.width), static_cast<int>(span.height));
  source->read(static_cast<int>(span.source_x), static_cast<int>(span.source_y), piece);
  if (!screen_read(source_pixels,
                   Rect{static_cast<int>(span.source_x), static_cast<int>(span.source_y),
                        piece.width(), piece.height()}))
    return bool_false;
  target->write(static_cast<int>(span.x), static_cast<int>(span.y), piece);
  return bool_true;
}

// Along one axis: the target positions that lie inside the target and sample inside the source
// (they are contiguous, since the sample position never decreases), and the source position
// each of them samples.
struct AxisSamples {
  std::int64_t first = 0;
  std::vector<std::int64_t> source;
};

AxisSamples sample_axis(std::int64_t position, std::int64_t size, std::int64_t target_extent,
                        std::int64_t source_position, std::int64_t source_size,
                        std::int64_t source_extent) {
  AxisSamples samples;
  const std::int64_t begin = std::max<std::int64_t>(0, -position);
  const std::int64_t end = std::min<std::int64_t>(size, target_extent - position);
  for (std::int64_t i = begin; i < end; ++i) {
    // The centre of target pixel i, (i + 1/2) / size, mapped to the source and floored.
    const std::int64_t s = source_position + (2 * i + 1) * source_size / (2 * size);
    if (s < 0 || s >= source_extent) {
      if (!samples.source.empty()) break;
      continue;
    }
    if (samples.source.empty()) samples.first = position + i;
    samples.source.push_back(s);
  }
  return samples;
}

// Writes the sampled pixels row by row from `out` on, `out_stride` bytes apart. A target row that
// samples the same source row as the one above is a copy of it, and a row of consecutive columns
// one block copy; other rows are gathered pixel by pixel.
void sample_into(std::uint8_t* out, std::size_t out_stride, const Surface& from,
                 std::int64_t origin_x, std::int64_t origin_y, const AxisSamples& columns,
                 const AxisSamples& rows) {
  const std::size_t count = columns.source.size();
  const std::size_t row_bytes = 3 * count;
  const bool consecutive =
      columns.source.back() - columns.source.front() + 1 == static_cast<std::int64_t>(count);
  std::vector<std::uint32_t> offsets(count);
  for (std::size_t i = 0; i < count; ++i) {
    offsets[i] = static_cast<std::uint32_t>(3 * (columns.source[i] - origin_x));
  }
  const std::size_t first_offset = offsets.front();
  const std::size_t last_offset = offsets.back();
  const layer::RowSampler sampler(std::move(offsets));
  const std::uint8_t* const from_end = from.data() + from.size_bytes();
  for (std::size_t j = 0; j < rows.source.size(); ++j, out += out_stride) {
    if (j > 0 && rows.source[j] == rows.source[j - 1]) {
      std::memcpy(out, out - out_stride, row_bytes);
      continue;
    }
    const std::uint8_t* source_row = from.row(static_cast<int>(rows.source[j] - origin_y));
    if (consecutive) {
      std::memcpy(out, source_row + first_offset, row_bytes);
      continue;
    }
    // The source row after next is fetched while this one is gathered: the gather's loads come
    // too scattered for the processor to see the pattern, and would wait on memory otherwise.
    if (j + 2 < rows.source.size()) {
      const std::uint8_t* ahead = from.row(static_cast<int>(rows.source[j + 2] - origin_y));
      for (std::size_t b = first_offset; b <= last_offset; b += 64) __builtin_prefetch(ahead + b);
    }
    sampler.sample(out, source_row, from_end);
  }
}

BOOL stretch_blt(HDC target_dc, int x, int y, int width, int height, HDC source_dc, int source_x,
                 int source_y, int source_width, int source_height, DWORD rop) {
  if (rop != srccopy || width <= 0 || height <= 0 || source_width <= 0 || source_height <= 0)
    return bool_false;
  std::optional<Canvas> target = Canvas::of(target_dc);
  const std::optional<Canvas> source = Canvas::of(source_dc);
  if (!target || !source) return bool_false;
  target->untrack();
  const AxisSamples columns =
      sample_axis(x, width, target->width(), source_x, source_width, source->width());
  const AxisSamples rows =
      sample_axis(y, height, target->height(), source_y, source_height, source->height());
  if (columns.source.empty() || rows.source.empty()) return bool_true;

  // Sample the bitmap itself, or a copy of the part of the screen that the samples fall in.
  Surface area;
  const Surface* from = source->pixels();
  std::int64_t origin_x = 0, origin_y = 0;
  if (from == nullptr) {
    origin_x = columns.source.front();
    origin_y = rows.source.front();
    area = Surface(static_cast<int>(columns.source.back() - origin_x + 1),
                   static_cast<int>(rows.source.back() - origin_y + 1));
    source->read(static_cast<int>(origin_x), static_cast<int>(origin_y), area);
    from = &area;
  }
  const auto first_x = static_cast<int>(columns.first);
  const auto first_y = static_cast<int>(rows.first);
  Surface* target_pixels = target->writable_pixels();
  if (target_pixels != nullptr && target_pixels != from) {
    sample_into(target_pixels->row(first_y) + 3 * static_cast<std::size_t>(first_x),
                target_pixels->stride(), *from, origin_x, origin_y, columns, rows);
    return bool_true;
  }
  if (target->pixels() != nullptr && target_pixels == nullptr)
    return bool_true;  // the stock bitmap
  // The screen, or a bitmap sampling itself: through a copy.
  Surface piece(static_cast<int>(columns.source.size()), static_cast<int>(rows.source.size()));
  sample_into(piece.data(), piece.stride(), *from, origin_x, origin_y, columns, rows);
  target->write(first_x, first_y, piece);
  return bool_true;
}

}  // namespace

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int source_x, int source_y,
            DWORD rop) {
  const BOOL result = bit_blt(target, x, y, width, height, source, source_x, source_y, rop);
  layer::record_call(
      "BitBlt",
      {number_of(target), x, y, width, height, number_of(source), source_x, source_y, rop}, result);
  return result;
}

BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int source_x,
                int source_y, int source_width, int source_height, DWORD rop) {
  const BOOL result = stretch_blt(target, x, y, width, height, source, source_x, source_y,
                                  source_width, source_height, rop);
  layer::record_call("StretchBlt",
                     {number_of(target), x, y, width, height, number_of(source), source_x, source_y,
                      source_width, source_height, rop},
                     result);
  return result;
}

}  // namespace platform
