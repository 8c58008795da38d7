// set_changed_rows: SetDIBits for a caller that writes one buffer into one DIB section frame
// after frame and knows which part of the buffer changed since its last such write. Where the
// layer still keeps the section as that write left it, only the changed part moves, and only it
// is sent when the section is next copied whole to the same place on the screen; otherwise all
// of it moves, as SetDIBits moves it. The section's pixels, the result and the recorded call are
// SetDIBits's either way, on every platform (real GDI simply moves all of it).
//
// `changed` is in the buffer's pixels, rows from the top. The caller promises that the buffer
// differs from its last write into this section only inside `changed`, and that it changes the
// section's pixels in no other way while it writes them so (no writes through the pointer
// CreateDIBSection gave). Debug builds check the promise on every call.
//
// Internal to the libraries; not installed.
#pragma once

#include "platform/api.h"
#include "platform/display.h"
#include "platform/win32.h"

namespace platform {

TWIRLIX_PLATFORM_API int set_changed_rows(HDC dc, HBITMAP bitmap, UINT start, UINT lines,
                                          const void* bits, const BITMAPINFO* info, UINT usage,
                                          const Rect& changed);

}  // namespace platform
