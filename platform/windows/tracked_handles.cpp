// A handle counts from the successful call that made it until the successful call that frees
// it; files count while OpenFile's table holds them. Each kind is a set of live handles, so that
// freeing one twice, or freeing what another call made, does not disturb the counts.
#include "platform/windows/tracked_handles.h"

#include <set>

#include "platform/win32.h"
#include "platform/windows/files/open_files.h"

namespace platform {
namespace {

struct Tracked {
  std::set<const void*> device_contexts;
  std::set<const void*> bitmaps;
};

Tracked& tracked() {
  static Tracked handles;
  return handles;
}

}  // namespace

LiveHandles live_handles() {
  const Tracked& t = tracked();
  return LiveHandles{static_cast<int>(t.device_contexts.size()), static_cast<int>(t.bitmaps.size()),
                     static_cast<int>(windows::open_files().files.size())};
}

HDC GetDC(HWND window) {
  const HDC dc = ::GetDC(window);
  if (dc != nullptr) tracked().device_contexts.insert(dc);
  return dc;
}

// Giving back the screen's context ends a painting on the screen. Under Wine what the process
// drew there may still wait in its connection to the X server, which sends it only when a call
// needs an answer from the server (GdiFlush is not one); a process that ends right after the
// effect would leave its last frame on the screen. Reading one pixel back is such a call: the
// server has then drawn everything before it. On Windows it is a read of one pixel.
int ReleaseDC(HWND window, HDC dc) {
  if (window == nullptr && dc != nullptr) ::GetPixel(dc, 0, 0);
  const int released = ::ReleaseDC(window, dc);
  if (released != 0) tracked().device_contexts.erase(dc);
  return released;
}

HDC CreateCompatibleDC(HDC dc) {
  const HDC memory = ::CreateCompatibleDC(dc);
  if (memory != nullptr) tracked().device_contexts.insert(memory);
  return memory;
}

BOOL DeleteDC(HDC dc) {
  const BOOL deleted = ::DeleteDC(dc);
  if (deleted) tracked().device_contexts.erase(dc);
  return deleted;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
  const HBITMAP bitmap = ::CreateDIBSection(dc, info, usage, bits, section, offset);
  if (bitmap != nullptr) tracked().bitmaps.insert(bitmap);
  return bitmap;
}

BOOL DeleteObject(HGDIOBJ object) {
  const BOOL deleted = ::DeleteObject(object);
  if (deleted) tracked().bitmaps.erase(object);
  return deleted;
}

}  // namespace platform
