// How many device contexts, DIB sections and files made through platform:: are alive, so that
// tests can check that every public method of TTwirlix releases what it made. Windows only; the
// Linux layer reports the same through platform/layer.h.
#pragma once

namespace platform {

struct LiveHandles {
  int device_contexts = 0;  // screen contexts from GetDC and memory contexts, both
  int bitmaps = 0;          // DIB sections
  int files = 0;            // files from OpenFile (its existence test opens none)
  friend bool operator==(const LiveHandles&, const LiveHandles&) = default;
};
LiveHandles live_handles();

}  // namespace platform
