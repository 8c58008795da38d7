// HandleGuard: owns one device context or bitmap and gives it back exactly once, by the call its
// kind needs, when asked (reset) or at the end of its scope, whichever comes first. The order in
// which several are given back is the owner's: it resets them explicitly, in the order the
// screen services need (a context before the bitmap selected into it), and the guards only make
// sure that an exception leaving early still gives back whatever had been made.
//
// A guard that skips null hands back only what was made. One that passes null on makes its one
// call also for a handle that could not be made, which the layer records as a failed call: the
// effects' stage always released every one of its handles that way, and its call sequence stays
// as it was.
#pragma once

#include <utility>

#include "platform/win32.h"

namespace effect {

enum class OnNull { skip, pass_on };

template <class Handle, void (*Release)(Handle), OnNull on_null = OnNull::skip>
class HandleGuard {
 public:
  HandleGuard() = default;
  explicit HandleGuard(Handle handle) : handle_(handle) {}
  ~HandleGuard() { reset(); }
  HandleGuard(const HandleGuard&) = delete;
  HandleGuard& operator=(const HandleGuard&) = delete;

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  // Gives the handle back now; later calls (and the destructor) do nothing until it owns another.
  void reset() {
    const bool call = on_null == OnNull::pass_on ? pending_ : handle_ != nullptr;
    pending_ = false;
    if (call) Release(std::exchange(handle_, nullptr));
  }
  // Owns `handle` from now on, giving back a handle held before (none that is null).
  void reset(Handle handle) {
    if (handle_ != nullptr) Release(handle_);
    handle_ = handle;
    pending_ = true;
  }
  // The handle, no longer owned: the caller gives it back.
  Handle release() {
    pending_ = false;
    return std::exchange(handle_, nullptr);
  }

 private:
  Handle handle_ = nullptr;
  bool pending_ = true;  // for OnNull::pass_on: its one call is still to be made
};

inline void release_screen_dc(platform::HDC dc) {
  platform::ReleaseDC(nullptr, dc);
}
inline void delete_dc(platform::HDC dc) {
  platform::DeleteDC(dc);
}
inline void delete_bitmap(platform::HBITMAP bitmap) {
  platform::DeleteObject(bitmap);
}

// GetDC(0), given back with ReleaseDC.
using ScreenDC = HandleGuard<platform::HDC, &release_screen_dc>;
// CreateCompatibleDC, given back with DeleteDC.
using OwnedDC = HandleGuard<platform::HDC, &delete_dc>;
// CreateDIBSection, given back with DeleteObject.
using OwnedBitmap = HandleGuard<platform::HBITMAP, &delete_bitmap>;

}  // namespace effect
