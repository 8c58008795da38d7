// The Win32 services the effects call: screen and memory device contexts, 24-bit DIB sections,
// block transfers, scan-line transfers, files, pauses and window hiding.
//
// Effect and component code calls these only as `platform::Name(...)`. On Windows the names are
// the real API, brought into this namespace. On Linux they are our own layer over the current
// Display (platform/display.h); its rules are strict where Win32 requires something of the caller
// (a bitmap selected into a context cannot be deleted or read), so a wrong order in the caller
// shows up as a failed call in a test. Only what the component uses is offered.
//
// The system's constants are `platform::srccopy`, `platform::sw_hide`, `platform::bool_true` ...:
// named apart from the macros <windows.h>, GLib and Xlib define (SRCCOPY, SW_HIDE, TRUE, True),
// so that this header compiles before or after any of them and leaves their macros as they are.
// It defines no macro of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/api.h"

namespace platform {

// The free part of an open file's write buffer: a write of fewer bytes than end - next is a copy
// to next. Empty (both null) when the file takes no writes or a write has failed.
struct FileWriteRoom {
  std::uint8_t* next = nullptr;
  std::uint8_t* end = nullptr;
};

}  // namespace platform

#ifdef _WIN32

// The whole <windows.h>, as an application includes it: asking here for a lean one or for no
// min and max would take them from every file that includes <windows.h> after this one, since
// it is read only once. Our own sources ask for both in the build.
#include <windows.h>

namespace platform {
using ::BITMAPINFO;
using ::BITMAPINFOHEADER;
using ::BOOL;
using ::BYTE;
using ::DWORD;
using ::HANDLE;
using ::HBITMAP;
using ::HDC;
using ::HFILE;
using ::HGDIOBJ;
using ::HWND;
using ::LONG;
using ::OFSTRUCT;
using ::OVERLAPPED;
using ::RGBQUAD;
using ::UINT;
using ::WORD;

// <windows.h> gives its constants as macros, which no namespace holds and which the application
// may use beside ours: our names for them are spelt apart, and the system's macros stay as they
// are for whoever includes this header.
constexpr BOOL bool_true = TRUE;
constexpr BOOL bool_false = FALSE;
constexpr DWORD srccopy = SRCCOPY;
constexpr UINT dib_rgb_colors = DIB_RGB_COLORS;
constexpr DWORD bi_rgb = BI_RGB;
constexpr UINT of_read = OF_READ;
constexpr UINT of_write = OF_WRITE;
constexpr UINT of_create = OF_CREATE;
constexpr UINT of_exist = OF_EXIST;
constexpr HFILE hfile_error = HFILE_ERROR;
constexpr int sw_hide = SW_HIDE;
constexpr int sw_show = SW_SHOW;
constexpr DWORD infinite = INFINITE;
constexpr int ofs_maxpathname = OFS_MAXPATHNAME;

using ::BitBlt;
using ::GetDIBits;
using ::GetTempPathA;
using ::RestoreDC;
using ::SaveDC;
using ::SelectObject;
using ::SetDIBits;
using ::ShowWindow;
using ::Sleep;
using ::StretchBlt;

// The calls that make and free device contexts and sections go to the real API through thin
// wrappers that count what is alive (platform/windows/tracked_handles.h), since neither Windows nor
// Wine can be asked for those counts per kind: GetGuiResources gives one total, and Wine answers
// it with 0.
TWIRLIX_PLATFORM_API HDC GetDC(HWND window);
TWIRLIX_PLATFORM_API int ReleaseDC(HWND window, HDC dc);
TWIRLIX_PLATFORM_API HDC CreateCompatibleDC(HDC dc);
TWIRLIX_PLATFORM_API BOOL DeleteDC(HDC dc);
TWIRLIX_PLATFORM_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage,
                                              void** bits, HANDLE section, DWORD offset);
TWIRLIX_PLATFORM_API BOOL DeleteObject(HGDIOBJ object);

// The file calls are our own over CreateFileW, ReadFile, WriteFile and MoveFileExW
// (platform/windows/files/), with the Linux layer's rules: buffered writes, a private file put in
// the target's place whole at CloseHandle, nothing opened through a link or a second name.
// CloseHandle closes only the files OpenFile gave.
TWIRLIX_PLATFORM_API HFILE OpenFile(const char* path, OFSTRUCT* info, UINT style);
TWIRLIX_PLATFORM_API BOOL ReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* bytes_read,
                                   OVERLAPPED* overlapped);
TWIRLIX_PLATFORM_API BOOL CloseHandle(HANDLE handle);

// OpenFile gives an HFILE; the read, write and close calls take a HANDLE.
inline HANDLE file_handle(HFILE file) {
  return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file));
}
}  // namespace platform

#else  // our own layer

namespace platform {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using BOOL = int;
using HFILE = int;

struct DeviceContextTag;
struct BitmapTag;
struct WindowTag;
using HDC = DeviceContextTag*;
using HBITMAP = BitmapTag*;
using HWND = WindowTag*;
using HGDIOBJ = void*;
using HANDLE = void*;

// The same names as on Windows, where the system's constants are macros that an application
// may use beside ours (GLib's TRUE and FALSE too): spelt apart, so that no macro reaches them.
constexpr BOOL bool_true = 1;
constexpr BOOL bool_false = 0;
constexpr DWORD srccopy = 0x00CC0020;
constexpr UINT dib_rgb_colors = 0;
constexpr DWORD bi_rgb = 0;
constexpr UINT of_read = 0x0000;
constexpr UINT of_write = 0x0001;
constexpr UINT of_create = 0x1000;
constexpr UINT of_exist = 0x4000;
constexpr HFILE hfile_error = -1;
constexpr int sw_hide = 0;
constexpr int sw_show = 5;
constexpr DWORD infinite = 0xFFFFFFFF;
constexpr int ofs_maxpathname = 128;

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows run from the top down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  WORD Reserved1;
  WORD Reserved2;
  char szPathName[ofs_maxpathname];
};

struct OVERLAPPED;

// user32
TWIRLIX_PLATFORM_API HDC GetDC(HWND window);
TWIRLIX_PLATFORM_API int ReleaseDC(HWND window, HDC dc);
TWIRLIX_PLATFORM_API BOOL ShowWindow(HWND window, int command);

// gdi32
TWIRLIX_PLATFORM_API HDC CreateCompatibleDC(HDC dc);
TWIRLIX_PLATFORM_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage,
                                              void** bits, HANDLE section, DWORD offset);
TWIRLIX_PLATFORM_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
TWIRLIX_PLATFORM_API BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source,
                                 int source_x, int source_y, DWORD rop);
TWIRLIX_PLATFORM_API BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source,
                                     int source_x, int source_y, int source_width,
                                     int source_height, DWORD rop);
TWIRLIX_PLATFORM_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits,
                                   BITMAPINFO* info, UINT usage);
TWIRLIX_PLATFORM_API int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                                   const BITMAPINFO* info, UINT usage);
TWIRLIX_PLATFORM_API int SaveDC(HDC dc);
TWIRLIX_PLATFORM_API BOOL RestoreDC(HDC dc, int saved);
TWIRLIX_PLATFORM_API BOOL DeleteObject(HGDIOBJ object);
TWIRLIX_PLATFORM_API BOOL DeleteDC(HDC dc);

// kernel32
TWIRLIX_PLATFORM_API DWORD GetTempPathA(DWORD length, char* buffer);
TWIRLIX_PLATFORM_API HFILE OpenFile(const char* path, OFSTRUCT* info, UINT style);
TWIRLIX_PLATFORM_API BOOL ReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* bytes_read,
                                   OVERLAPPED* overlapped);
TWIRLIX_PLATFORM_API BOOL CloseHandle(HANDLE handle);
TWIRLIX_PLATFORM_API void Sleep(DWORD milliseconds);

// OpenFile gives an HFILE; the read, write and close calls take a HANDLE.
inline HANDLE file_handle(HFILE file) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(file));
}

}  // namespace platform

#endif

namespace platform {

// The open file the last WriteFile went to and the free part of its buffer. A WriteFile to that
// file that fits is a copy there, made inline: the component writes each field of a picture with
// a call of its own, tens of millions for a large one. Every other WriteFile makes the whole call
// (write_file_call), which finds the file, writes, adds itself to a running trace and points the
// window at its file; while a trace runs the window stays shut, so every call is recorded. Only
// the layer changes it, from the thread that makes the file calls, as with its handle tables.
struct FileWriteWindow {
  HANDLE file = nullptr;
  FileWriteRoom* room = nullptr;
};
TWIRLIX_PLATFORM_API extern FileWriteWindow file_write_window;

TWIRLIX_PLATFORM_API BOOL write_file_call(HANDLE file, const void* buffer, DWORD bytes,
                                          DWORD* bytes_written, OVERLAPPED* overlapped);

inline BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytes, DWORD* bytes_written,
                      OVERLAPPED* overlapped) {
  const FileWriteWindow window = file_write_window;
  if (file == window.file && file != nullptr && overlapped == nullptr && buffer != nullptr) {
    FileWriteRoom& room = *window.room;
    if (bytes < static_cast<std::size_t>(room.end - room.next)) {
      const auto* in = static_cast<const BYTE*>(buffer);
      if (bytes == 1) {
        *room.next = *in;  // a run's value; its count is the 4-byte case below
      } else if (bytes == 4) {
        std::memcpy(room.next, in, 4);
      } else {
        std::memcpy(room.next, in, bytes);
      }
      room.next += bytes;
      if (bytes_written != nullptr) *bytes_written = bytes;
      return bool_true;
    }
  }
  return write_file_call(file, buffer, bytes, bytes_written, overlapped);
}

}  // namespace platform
