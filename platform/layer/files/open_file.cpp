// Files: OpenFile in the three modes the component uses (existence test, reading, creating for
// writing), buffered reads and writes, and CloseHandle.
//
// A file made for writing gets mode 0600: it holds a picture of the user's screen. Creating does
// not cut the old file: the new one is written beside it and takes its place whole at CloseHandle,
// when every write went well (FileReplacement), so two writers of one file or a write cut short
// never leave a mix. Every mode opens only the user's own regular file with a single link, never
// through a symbolic link: a FIFO or a device cannot block or surprise the caller, and no link in
// the directory can make the layer read or write a file that lies elsewhere or is another's.
//
// While a change of the stored pair is active on the thread (platform/stored_pair.h), a file
// created inside its store is staged instead, and put in place with the rest of the change. The
// store's own files (the lock, the record of a change) have reserved names that no mode opens.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "platform/layer/files/open_files.h"
#include "platform/layer/files/pair_staging.h"
#include "platform/layer/files/store_root.h"
#include "platform/layer/files/windows_path.h"
#include "platform/layer/runtime/trace_record.h"
#include "platform/win32.h"

namespace platform {
namespace {

using layer::BufferedFile;
using layer::FileReplacement;
using layer::number_of;
using layer::open_files;
using layer::UniqueFd;

enum class Mode { exist, read, write, create, unsupported };

Mode mode_of(UINT style) {
  switch (style) {
    case of_exist:
      return Mode::exist;
    case of_read:
      return Mode::read;
    case of_write:
      return Mode::write;
    case of_create:
    case of_create | of_write:
      return Mode::create;
    default:
      return Mode::unsupported;
  }
}

// What the open file must be, checked on the file itself once it is open: the user's own regular
// file with no second name.
bool own_single_file(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) {
    errno = EISDIR;  // nearest meaning: not a file one can read or write
    return false;
  }
  if (info.st_uid != ::geteuid()) {
    errno = EPERM;
    return false;
  }
  // No link count of 0 is refused: that is a file replaced (or removed) after it was opened, whole
  // as it was and still no other name's.
  if (info.st_nlink > 1) {
    errno = EMLINK;
    return false;
  }
  return true;
}

// Opens without blocking (a FIFO would wait for a partner) and without following a link, then
// insists on the user's own regular file with one link.
// Inside the store being read, the name is opened beneath it: no sub-folder is a link either.
int open_in_place(const std::string& path, int flags) {
  const std::shared_ptr<const layer::StoreRoot> root = layer::active_read_root();
  const std::string relative = root ? root->relative_name(path) : std::string();
  if (!relative.empty()) return layer::open_beneath(root->fd(), relative, flags).release();
  return ::open(path.c_str(), flags);
}

UniqueFd open_own_file(const std::string& path, int flags) {
  UniqueFd fd(open_in_place(path, flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !own_single_file(info)) return {};
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) return {};
  return fd;
}

HFILE keep_open(BufferedFile file) {
  const std::int64_t number = open_files().add(std::move(file));
  if (number > INT_MAX) {  // an HFILE is an int; never reached in practice
    open_files().erase(number);
    return hfile_error;
  }
  return static_cast<HFILE>(number);
}

FileReplacement start_replacement(const std::string& path) {
  const std::shared_ptr<layer::PairStaging> staging = layer::active_pair_staging();
  if (staging && staging->holds(path)) return FileReplacement::stage(path, staging);
  return FileReplacement::start(path);
}

HFILE open_native(const std::string& path, Mode mode) {
  if (layer::is_reserved_pair_name(path)) {
    errno = EACCES;
    return hfile_error;
  }
  switch (mode) {
    case Mode::exist: {
      // Opened and closed again; the value only says "it exists" and is no open handle.
      const UniqueFd fd = open_own_file(path, O_RDONLY);
      if (!fd.valid()) return hfile_error;
      const std::int64_t number = layer::next_handle_number();
      return number > INT_MAX ? 1 : static_cast<HFILE>(number);
    }
    case Mode::read: {
      UniqueFd fd = open_own_file(path, O_RDONLY);
      return fd.valid() ? keep_open(BufferedFile(std::move(fd), BufferedFile::Access::read))
                        : hfile_error;
    }
    case Mode::write: {
      UniqueFd fd = open_own_file(path, O_WRONLY);
      return fd.valid() ? keep_open(BufferedFile(std::move(fd), BufferedFile::Access::write))
                        : hfile_error;
    }
    case Mode::create: {
      FileReplacement replacement = start_replacement(path);
      return replacement.started() ? keep_open(BufferedFile(std::move(replacement))) : hfile_error;
    }
    case Mode::unsupported:
      break;
  }
  errno = EINVAL;
  return hfile_error;
}

void describe(OFSTRUCT& info, const std::string& path, HFILE result) {
  info = OFSTRUCT{};
  info.cBytes = static_cast<BYTE>(sizeof(OFSTRUCT));
  info.nErrCode = result == hfile_error ? static_cast<WORD>(errno) : 0;
  const std::size_t length = std::min(path.size(), sizeof(info.szPathName) - 1);
  std::memcpy(info.szPathName, path.data(), length);
}

HFILE open_file(const char* path, OFSTRUCT* info, UINT style) {
  if (path == nullptr || info == nullptr) return hfile_error;
  // The path must fit OFSTRUCT's buffer with its terminator.
  const std::size_t length = ::strnlen(path, ofs_maxpathname);
  if (length == 0 || length >= ofs_maxpathname) {
    errno = ENAMETOOLONG;
    describe(*info, {}, hfile_error);
    return hfile_error;
  }
  const std::string native = layer::native_path(std::string_view(path, length));
  const HFILE result = open_native(native, mode_of(style));
  describe(*info, native, result);
  return result;
}

BOOL read_file(HANDLE file, void* buffer, DWORD bytes, DWORD* bytes_read, OVERLAPPED* overlapped) {
  BufferedFile* open = open_files().find(file);
  if (open == nullptr || overlapped != nullptr || (buffer == nullptr && bytes > 0))
    return bool_false;
  std::size_t done = 0;
  const bool ok = open->read(buffer, bytes, done);
  if (bytes_read != nullptr) *bytes_read = static_cast<DWORD>(done);
  return ok ? bool_true : bool_false;
}

BOOL write_file(HANDLE file, const void* buffer, DWORD bytes, DWORD* bytes_written,
                OVERLAPPED* overlapped) {
  BufferedFile* open = open_files().find(file);
  if (open == nullptr || overlapped != nullptr || (buffer == nullptr && bytes > 0))
    return bool_false;
  const bool ok = open->write(buffer, bytes);
  if (bytes_written != nullptr) *bytes_written = ok ? bytes : 0;
  // The next writes to this file that fit its buffer go there inline (platform/win32.h).
  if (!layer::trace_recording()) file_write_window = {file, &open->write_room()};
  return ok ? bool_true : bool_false;
}

BOOL close_handle(HANDLE handle) {
  BufferedFile* open = open_files().find(handle);
  if (open == nullptr) return bool_false;
  if (file_write_window.file == handle) file_write_window = {};
  const bool ok = open->close();
  open_files().erase(number_of(handle));
  return ok ? bool_true : bool_false;
}

}  // namespace

HFILE OpenFile(const char* path, OFSTRUCT* info, UINT style) {
  const HFILE result = open_file(path, info, style);
  layer::record_call(
      "OpenFile", {style}, result,
      path != nullptr ? std::string_view(path, ::strnlen(path, 4096)) : std::string_view());
  return result;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* bytes_read, OVERLAPPED* overlapped) {
  if (bytes_read != nullptr) *bytes_read = 0;
  const BOOL result = read_file(file, buffer, bytes, bytes_read, overlapped);
  layer::record_call("ReadFile", {number_of(file), bytes, bytes_read != nullptr ? *bytes_read : 0},
                     result);
  return result;
}

FileWriteWindow file_write_window;

BOOL write_file_call(HANDLE file, const void* buffer, DWORD bytes, DWORD* bytes_written,
                     OVERLAPPED* overlapped) {
  if (bytes_written != nullptr) *bytes_written = 0;
  const BOOL result = write_file(file, buffer, bytes, bytes_written, overlapped);
  layer::record_call(
      "WriteFile", {number_of(file), bytes, bytes_written != nullptr ? *bytes_written : 0}, result);
  return result;
}

BOOL CloseHandle(HANDLE handle) {
  const BOOL result = close_handle(handle);
  layer::record_call("CloseHandle", {number_of(handle)}, result);
  return result;
}

}  // namespace platform
