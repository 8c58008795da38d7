// Files on Windows: OpenFile in the three modes the component uses (existence test, reading,
// creating for writing), buffered reads and writes, and CloseHandle, over CreateFileW, ReadFile,
// WriteFile and MoveFileExW, with the rules of the Linux layer (platform/layer/files/):
//   - creating does not cut the old file: the new one is written beside it, private to the
//     user, and takes its place whole at CloseHandle when every write went well;
//   - every mode opens only the user's own regular file with one name, never through a link;
//   - readers share deleting, so that a writer can put a new file in place while a reader still
//     reads the old one (an effect that plays while another form stores its picture);
//   - the path holds at most 127 characters, OFSTRUCT's buffer with its terminator.
// The stored bytes are the bytes written: nothing of this shows in the files.
#include <cstring>
#include <optional>
#include <string>

#include "platform/win32.h"
#include "platform/windows/files/open_files.h"
#include "platform/windows/files/own_file.h"
#include "platform/windows/files/user_security.h"
#include "platform/windows/files/wide_path.h"

namespace platform {
namespace {

using windows::BufferedFile;
using windows::FileReplacement;
using windows::open_files;
using windows::PairStaging;
using windows::UniqueHandle;
using windows::UserSecurity;

enum class Mode { exist, read, write, create, unsupported };

constexpr DWORD reader_share = FILE_SHARE_READ | FILE_SHARE_DELETE;

Mode mode_of(UINT style) {
  switch (style) {
    case OF_EXIST:
      return Mode::exist;
    case OF_READ:
      return Mode::read;
    case OF_WRITE:
      return Mode::write;
    case OF_CREATE:
    case OF_CREATE | OF_WRITE:
      return Mode::create;
    default:
      return Mode::unsupported;
  }
}

HFILE hfile_of(HANDLE handle) {
  return static_cast<HFILE>(reinterpret_cast<INT_PTR>(handle));
}

HFILE keep_open(BufferedFile file) {
  const HANDLE handle = file.handle();
  open_files().files.insert_or_assign(handle, std::move(file));
  return hfile_of(handle);
}

HFILE open_existing(const std::wstring& path, Mode mode, UserSecurity& user) {
  switch (mode) {
    case Mode::exist: {
      // Opened and closed again; the value only says "it exists" and is no open handle.
      UniqueHandle file = windows::open_own_file(
          path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, user);
      return file.valid() ? hfile_of(file.get()) : HFILE_ERROR;
    }
    case Mode::read: {
      UniqueHandle file = windows::open_own_file(path, GENERIC_READ, reader_share, user);
      return file.valid() ? keep_open(BufferedFile(std::move(file), BufferedFile::Access::read))
                          : HFILE_ERROR;
    }
    case Mode::write: {
      UniqueHandle file = windows::open_own_file(path, GENERIC_WRITE, reader_share, user);
      return file.valid() ? keep_open(BufferedFile(std::move(file), BufferedFile::Access::write))
                          : HFILE_ERROR;
    }
    default:
      ::SetLastError(ERROR_INVALID_PARAMETER);
      return HFILE_ERROR;
  }
}

// Inside a change of the stored pair: written in the change's own directory, and staged at close.
// A file that cannot be made fails the whole change, which must not put the other file alone.
HFILE create_staged(const std::wstring& path, const std::shared_ptr<PairStaging>& staging,
                    UserSecurity user) {
  std::optional<std::wstring> temp = staging->begin_file();
  if (!temp) {
    ::SetLastError(ERROR_LOCK_VIOLATION);
    return HFILE_ERROR;
  }
  FileReplacement replacement = FileReplacement::start_at(path, std::move(*temp), std::move(user));
  if (!replacement.started()) {
    const DWORD error = ::GetLastError();
    staging->failed();
    ::SetLastError(error);
    return HFILE_ERROR;
  }
  return keep_open(BufferedFile(std::move(replacement), staging));
}

HFILE open_wide(const std::wstring& path, Mode mode) {
  std::optional<UserSecurity> user = UserSecurity::current();
  if (!user) return HFILE_ERROR;
  if (mode != Mode::create) return open_existing(path, mode, *user);
  for (const std::shared_ptr<PairStaging>& staging : open_files().stagings) {
    if (staging->thread() == ::GetCurrentThreadId() && staging->covers(path))
      return create_staged(path, staging, std::move(*user));
  }
  FileReplacement replacement = FileReplacement::start(path, std::move(*user));
  return replacement.started() ? keep_open(BufferedFile(std::move(replacement), nullptr))
                               : HFILE_ERROR;
}

void describe(OFSTRUCT& info, const char* path, HFILE result) {
  const DWORD error = result == HFILE_ERROR ? ::GetLastError() : 0;
  info = OFSTRUCT{};
  info.cBytes = static_cast<BYTE>(sizeof(OFSTRUCT));
  info.nErrCode = static_cast<WORD>(error);
  if (path != nullptr) {
    char full[MAX_PATH] = {};
    const DWORD length = ::GetFullPathNameA(path, MAX_PATH, full, nullptr);
    const char* shown = length > 0 && length < MAX_PATH ? full : path;
    const std::size_t kept = ::strnlen(shown, sizeof(info.szPathName) - 1);
    std::memcpy(info.szPathName, shown, kept);
  }
  ::SetLastError(error);
}

BufferedFile* find(HANDLE handle) {
  const auto found = open_files().files.find(handle);
  return found == open_files().files.end() ? nullptr : &found->second;
}

}  // namespace

HFILE OpenFile(const char* path, OFSTRUCT* info, UINT style) {
  if (path == nullptr || info == nullptr) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return HFILE_ERROR;
  }
  const std::size_t length = ::strnlen(path, OFS_MAXPATHNAME);
  HFILE result = HFILE_ERROR;
  const std::optional<std::wstring> wide =
      length >= OFS_MAXPATHNAME ? std::nullopt : windows::wide_path(std::string_view(path, length));
  if (!wide)
    ::SetLastError(length >= OFS_MAXPATHNAME ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_NAME);
  else
    result = open_wide(*wide, mode_of(style));
  describe(*info, length < OFS_MAXPATHNAME ? path : nullptr, result);
  return result;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* bytes_read, OVERLAPPED* overlapped) {
  if (bytes_read != nullptr) *bytes_read = 0;
  BufferedFile* open = find(file);
  if (open == nullptr || overlapped != nullptr || (buffer == nullptr && bytes > 0)) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::size_t done = 0;
  const bool ok = open->read(buffer, bytes, done);
  if (bytes_read != nullptr) *bytes_read = static_cast<DWORD>(done);
  return ok ? TRUE : FALSE;
}

FileWriteWindow file_write_window;

BOOL write_file_call(HANDLE file, const void* buffer, DWORD bytes, DWORD* bytes_written,
                     OVERLAPPED* overlapped) {
  if (bytes_written != nullptr) *bytes_written = 0;
  BufferedFile* open = find(file);
  if (open == nullptr || overlapped != nullptr || (buffer == nullptr && bytes > 0)) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const bool ok = open->write(buffer, bytes);
  if (bytes_written != nullptr && ok) *bytes_written = bytes;
  // The next writes to this file that fit its buffer go there inline (platform/win32.h).
  file_write_window = {file, &open->write_room()};
  return ok ? TRUE : FALSE;
}

BOOL CloseHandle(HANDLE handle) {
  const auto found = open_files().files.find(handle);
  if (found == open_files().files.end()) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (file_write_window.file == handle) file_write_window = {};
  const bool ok = found->second.close();
  open_files().files.erase(found);
  return ok ? TRUE : FALSE;
}

}  // namespace platform
