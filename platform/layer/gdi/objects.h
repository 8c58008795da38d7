// The GDI objects of the layer: device contexts and DIB sections, each in its handle table.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/layer/runtime/handle_table.h"
#include "platform/surface.h"

namespace platform::layer {

struct DibSection {
  Surface pixels;
  std::int64_t selected_in = 0;  // the memory context holding it, 0 when none
  // The caller's buffer that the rows last came from, while every change of the pixels since has
  // been a tracked row write from it (SetDIBitsChanged); null once anything else wrote them.
  const void* tracked_rows = nullptr;
  // While tracked: the part of the pixels changed since the section was last shown whole on the
  // screen (screen_mirror.h).
  Rect damage;
};

enum class ContextKind { screen, memory };

struct DeviceContext {
  ContextKind kind = ContextKind::memory;
  std::int64_t selected = stock_bitmap_number;  // memory contexts only
  std::vector<std::int64_t> saved;              // the bitmap selected at each SaveDC level
};

HandleTable<DeviceContext>& device_contexts();
HandleTable<DibSection>& dib_sections();

}  // namespace platform::layer
