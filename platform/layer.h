// What our own Win32 layer tells tests and tools beyond the API itself: how many handles of each
// kind are alive, a trace of the calls made, the clock that Sleep uses and the displays by name
// (display_table.h). Linux only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/display_table.h"
#include "platform/win32.h"

namespace platform {

struct LiveHandles {
  int device_contexts = 0;  // screen contexts from GetDC and memory contexts, both
  int bitmaps = 0;  // DIB sections (the stock 1 × 1 bitmaps of memory contexts not counted)
  int files = 0;
  friend bool operator==(const LiveHandles&, const LiveHandles&) = default;
};
LiveHandles live_handles();

// One call as the trace records it: the call's name, its key arguments in the API's order (handles
// by their number in the trace, see handle_id, sizes and positions as they are), its result
// (handles again by number) and, for the calls that take or give a path, that path as text.
//
//   GetDC (window) -> dc            ReleaseDC (window, dc)        ShowWindow (window, command)
//   CreateCompatibleDC (dc) -> dc   CreateDIBSection (dc, width, height, usage) -> bitmap
//   SelectObject (dc, object) -> previous object                 DeleteObject (object)
//   DeleteDC (dc)   SaveDC (dc) -> level   RestoreDC (dc, level)
//   BitBlt (target, x, y, width, height, source, source x, source y, rop)
//   StretchBlt (target, x, y, width, height, source, source x, source y, source width,
//               source height, rop)
//   GetDIBits / SetDIBits (dc, bitmap, start, lines, usage) -> scan lines moved
//   GetTempPathA (length) -> length, text: the path given   OpenFile (style) -> file, text: path
//   ReadFile / WriteFile (file, bytes, bytes done)           CloseHandle (handle)
//   Sleep (milliseconds)
struct TraceEntry {
  std::string call;
  std::vector<std::int64_t> args;
  std::int64_t result = 0;
  std::string text;
};

// The stable small number of a handle in traces: every handle made gets the next number of the
// process; 0 is the null handle.
std::int64_t handle_id(const void* handle);

// Records every call of win32.h from now until stop_trace(); a new start clears what was recorded.
void start_trace();
std::vector<TraceEntry> stop_trace();

// The clock behind Sleep. By default Sleep really sleeps; a test or a tool can put a clock in its
// place for a scope, which records the pauses instead (and may advance virtual time).
class SleepClock {
 public:
  virtual ~SleepClock() = default;
  virtual void sleep(DWORD milliseconds) = 0;
};

class RecordingClock : public SleepClock {
 public:
  void sleep(DWORD milliseconds) override { pauses_.push_back(milliseconds); }
  const std::vector<DWORD>& pauses() const { return pauses_; }

 private:
  std::vector<DWORD> pauses_;
};

class SleepClockScope {
 public:
  explicit SleepClockScope(SleepClock& clock);
  ~SleepClockScope();
  SleepClockScope(const SleepClockScope&) = delete;
  SleepClockScope& operator=(const SleepClockScope&) = delete;

 private:
  SleepClock* previous_;
};

}  // namespace platform
