#include "platform/windows/files/own_file.h"

namespace platform::windows {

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
  UniqueHandle file(
      ::CreateFileW(path.c_str(), access | READ_CONTROL, share, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid() || !own_single_file(file.get(), user)) return {};
  return file;
}

bool replaceable_target(const std::wstring& path, const UserSecurity& user) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;  // the link goes, not its file
  constexpr DWORD any_share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  return open_own_file(path, FILE_READ_ATTRIBUTES, any_share, user).valid();
}

}  // namespace platform::windows
