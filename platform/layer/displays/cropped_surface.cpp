/*
 * Cuts a surface to a size limit by copying its top-left pixels.
 */
#include "platform/layer/displays/cropped_surface.h"

#include <algorithm>

namespace platform::layer {

Surface cropped(const Surface& content, int width, int height) {
  // Each side takes the smaller value: 300 × 200 cropped to 250 × 400 gives 250 × 200.
  const int w = std::min(content.width(), width);
  const int h = std::min(content.height(), height);
  if (w == content.width() && h == content.height()) return content;
  Surface part(w, h);
  copy_clipped(part, 0, 0, w, h, content, 0, 0);
  return part;
}

}  // namespace platform::layer
