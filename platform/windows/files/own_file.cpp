/*
 * Decides which files may be opened or replaced, as far as possible by asking the open handle
 * rather than the path. open_own_file opens first, then checks the file's kind, link count and
 * owner, and last compares its final path with the path asked for. replaceable_target begins with
 * the path's attributes instead, because a missing file is acceptable there, and uses the same
 * handle check for an existing one.
 */
#include "platform/windows/files/own_file.h"

#include "platform/windows/files/pair_staging.h"

namespace platform::windows {
namespace {

constexpr DWORD any_share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The UNC form is tested first because it also begins with the shorter prefix. In
// "\\?\UNC\server\share" position 7 is the backslash before "server", so one more in front gives
// "\\server\share"; "\\?\C:\a" becomes "C:\a".
std::wstring without_long_prefix(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + path.substr(7);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

}  // namespace

std::optional<std::wstring> final_path(HANDLE file) {
  const DWORD needed = ::GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
  if (needed == 0) return std::nullopt;
  std::wstring path(needed, L'\0');
  const DWORD length = ::GetFinalPathNameByHandleW(file, path.data(), needed, FILE_NAME_NORMALIZED);
  // The first call counts the terminator and a successful second one does not, so a length that
  // reaches the size means the path grew in between.
  if (length == 0 || length >= needed) return std::nullopt;
  path.resize(length);
  return without_long_prefix(std::move(path));
}

std::optional<std::wstring> final_directory_path(const std::wstring& path) {
  // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS.
  const UniqueHandle dir(
      ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, any_share, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!dir.valid() || !::GetFileInformationByHandle(dir.get(), &info)) return std::nullopt;
  const DWORD kind =
      info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  // A junction or directory link carries both bits and a plain file neither, so only a real
  // directory passes.
  if (kind != FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  return final_path(dir.get());
}

bool opened_as_named(HANDLE file, const std::wstring& path) {
  const std::optional<std::wstring> full = full_directory(path);
  const std::size_t slash = full ? full->find_last_of(L"\\/") : std::wstring::npos;
  if (slash == std::wstring::npos) return false;
  // The separator stays on: for "C:\a.txt" this asks for "C:\", whereas "C:" would mean the
  // drive's current directory.
  const std::optional<std::wstring> dir = final_directory_path(full->substr(0, slash + 1));
  const std::optional<std::wstring> seen = final_path(file);
  if (!dir || !seen) return false;
  // Links further up the path are resolved on both sides and cancel out. If "C:\x\store" really
  // lies in "D:\y\store", then "a.dat" is expected at "D:\y\store\a.dat", and a difference comes
  // from the last part.
  std::wstring expected = *dir;
  if (expected.empty() || expected.back() != L'\\') expected += L'\\';
  expected += full->substr(slash + 1);
  if (same_path(*seen, expected)) return true;
  ::SetLastError(ERROR_CANT_ACCESS_FILE);
  return false;
}

// Checked on the open file itself, so that nothing can change between the check and the use.
bool own_single_file(HANDLE file, const UserSecurity& user) {
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return false;
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    ::SetLastError(ERROR_CANT_ACCESS_FILE);
    return false;
  }
  // A count of 0 is a file replaced or deleted since it was opened: whole as it was, and no
  // other name's.
  if (info.nNumberOfLinks > 1) {
    ::SetLastError(ERROR_TOO_MANY_LINKS);
    return false;
  }
  return user.owns(file);
}

UniqueHandle open_own_file(const std::wstring& path, DWORD access, DWORD share,
                           const UserSecurity& user) {
  // READ_CONTROL is added to the caller's access because reading a file's owner needs it.
  UniqueHandle file(
      ::CreateFileW(path.c_str(), access | READ_CONTROL, share, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid() || !own_single_file(file.get(), user) || !opened_as_named(file.get(), path))
    return {};
  return file;
}

bool replaceable_target(const std::wstring& path, const UserSecurity& user) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // A missing file leaves the place free. A missing directory reports ERROR_PATH_NOT_FOUND and is
  // refused.
  if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  // This test must stay ahead of the one for reparse points, or a link to a directory would count
  // as replaceable.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;  // the link goes, not its file
  // A Unix link under Wine shows as the file it leads to: the rename replaces the link itself.
  const UniqueHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL,
                                        any_share, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return file.valid() && own_single_file(file.get(), user);
}

}  // namespace platform::windows
