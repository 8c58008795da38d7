// Real GDI keeps no record of what a section's rows were: every write moves all of them.
#include "platform/changed_rows.h"

namespace platform {

int set_changed_rows(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                     const BITMAPINFO* info, UINT usage, const Rect& /*changed*/) {
  return SetDIBits(dc, bitmap, start, lines, bits, info, usage);
}

}  // namespace platform
