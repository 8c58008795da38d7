// Screen and memory device contexts: making and freeing them, the bitmap a memory context holds,
// and the saved levels of SaveDC / RestoreDC.
#include <cstddef>

#include "platform/display.h"
#include "platform/layer/gdi/objects.h"
#include "platform/layer/runtime/trace_record.h"
#include "platform/win32.h"

namespace platform {
namespace {

using layer::ContextKind;
using layer::device_contexts;
using layer::DeviceContext;
using layer::dib_sections;
using layer::number_of;
using layer::stock_bitmap_number;

HDC make_context(ContextKind kind) {
  return layer::handle_from_number<HDC>(
      device_contexts().add(DeviceContext{kind, stock_bitmap_number, {}}));
}

DeviceContext* find_memory_context(HDC dc) {
  DeviceContext* context = device_contexts().find(dc);
  return context != nullptr && context->kind == ContextKind::memory ? context : nullptr;
}

// A bitmap is free for `dc` when it is the stock bitmap, or alive and held by no other context.
bool can_select(std::int64_t dc, std::int64_t bitmap) {
  if (bitmap == stock_bitmap_number) return true;
  const layer::DibSection* section = dib_sections().find(bitmap);
  return section != nullptr && (section->selected_in == 0 || section->selected_in == dc);
}

void select_bitmap(DeviceContext& context, std::int64_t dc, std::int64_t bitmap) {
  if (layer::DibSection* old = dib_sections().find(context.selected)) old->selected_in = 0;
  if (layer::DibSection* section = dib_sections().find(bitmap)) section->selected_in = dc;
  context.selected = bitmap;
}

HGDIOBJ select_object(HDC dc, HGDIOBJ object) {
  DeviceContext* context = find_memory_context(dc);
  const std::int64_t bitmap = number_of(object);
  if (context == nullptr || !can_select(number_of(dc), bitmap)) return nullptr;
  const std::int64_t previous = context->selected;
  select_bitmap(*context, number_of(dc), bitmap);
  return layer::handle_from_number<HGDIOBJ>(previous);
}

// The index in `saved` of a level: positive levels count from the first save, negative ones back
// from the last. -1 when there is no such level.
std::ptrdiff_t level_index(const DeviceContext& context, int level) {
  const auto depth = static_cast<std::ptrdiff_t>(context.saved.size());
  const std::ptrdiff_t index = level > 0 ? level - 1 : depth + level;
  return level != 0 && index >= 0 && index < depth ? index : -1;
}

BOOL restore_dc(HDC dc, int level) {
  DeviceContext* context = device_contexts().find(dc);
  if (context == nullptr) return bool_false;
  const std::ptrdiff_t index = level_index(*context, level);
  if (index < 0) return bool_false;
  if (context->kind == ContextKind::memory) {
    const std::int64_t bitmap = context->saved[static_cast<std::size_t>(index)];
    // The saved bitmap may since have been deleted or selected elsewhere: then nothing changes.
    if (!can_select(number_of(dc), bitmap)) return bool_false;
    select_bitmap(*context, number_of(dc), bitmap);
  }
  context->saved.resize(static_cast<std::size_t>(index));
  return bool_true;
}

BOOL delete_dc(HDC dc) {
  DeviceContext* context = find_memory_context(dc);
  if (context == nullptr) return bool_false;
  if (layer::DibSection* section = dib_sections().find(context->selected)) section->selected_in = 0;
  device_contexts().erase(number_of(dc));
  return bool_true;
}

int screen_contexts() {
  return device_contexts().count_if(
      [](const DeviceContext& context) { return context.kind == ContextKind::screen; });
}

int release_dc(HWND window, HDC dc) {
  const DeviceContext* context = device_contexts().find(dc);
  if (window != nullptr || context == nullptr || context->kind != ContextKind::screen) return 0;
  device_contexts().erase(number_of(dc));
  if (Display* display = installed_display_or_null(); display != nullptr && screen_contexts() == 0)
    display->screen_released();
  return 1;
}

}  // namespace

HDC GetDC(HWND window) {
  // Only the whole screen is offered; contexts of single windows are not needed.
  const HDC dc = window == nullptr ? make_context(ContextKind::screen) : nullptr;
  layer::record_call("GetDC", {number_of(window)}, number_of(dc));
  return dc;
}

int ReleaseDC(HWND window, HDC dc) {
  const int result = release_dc(window, dc);
  layer::record_call("ReleaseDC", {number_of(window), number_of(dc)}, result);
  return result;
}

HDC CreateCompatibleDC(HDC dc) {
  const HDC memory =
      device_contexts().find(dc) != nullptr ? make_context(ContextKind::memory) : nullptr;
  layer::record_call("CreateCompatibleDC", {number_of(dc)}, number_of(memory));
  return memory;
}

BOOL DeleteDC(HDC dc) {
  const BOOL result = delete_dc(dc);
  layer::record_call("DeleteDC", {number_of(dc)}, result);
  return result;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  const HGDIOBJ previous = select_object(dc, object);
  layer::record_call("SelectObject", {number_of(dc), number_of(object)}, number_of(previous));
  return previous;
}

int SaveDC(HDC dc) {
  DeviceContext* context = device_contexts().find(dc);
  int level = 0;
  if (context != nullptr) {
    context->saved.push_back(context->selected);
    level = static_cast<int>(context->saved.size());
  }
  layer::record_call("SaveDC", {number_of(dc)}, level);
  return level;
}

BOOL RestoreDC(HDC dc, int saved) {
  const BOOL result = restore_dc(dc, saved);
  layer::record_call("RestoreDC", {number_of(dc), saved}, result);
  return result;
}

}  // namespace platform
