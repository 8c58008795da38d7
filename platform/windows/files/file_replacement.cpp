/*
 * Creates a fresh file, lets it be filled through its handle, and then renames it over the target,
 * deletes it or hands its name on. Both starting functions store the temporary name and the handle
 * only once the file exists, so an early return gives back a replacement that has not begun. The
 * ways of ending one close the handle before the name is used and then give the name up, which
 * leaves the destructor no file to remove.
 */
#include "platform/windows/files/file_replacement.h"

#include <cstdio>
#include <utility>

#include "platform/windows/files/own_file.h"

namespace platform::windows {
namespace {

// "dir\.name.<pid>-<n>": hidden by the dot as on Linux, in the same directory (a rename never
// crosses volumes), and unique to this writer, so that two writers of one target never share a
// temporary file; CREATE_NEW refuses any name already taken, a link included.
std::wstring temp_name(const std::wstring& target, unsigned attempt) {
  // For "C:\data\pic.bmp" the last separator is at 7, so the name begins at 8 and the result looks
  // like "C:\data\.pic.bmp.1200-51234-0": process id, tick count, attempt. A bare name has no
  // separator and begins at 0.
  const std::size_t slash = target.find_last_of(L"\\/");
  const std::size_t name_at = slash == std::wstring::npos ? 0 : slash + 1;
  // Three 32-bit numbers of up to 10 digits, three punctuation marks and the terminator come to 34
  // characters, so 40 hold the longest suffix.
  wchar_t suffix[40];
  std::swprintf(suffix, sizeof(suffix) / sizeof(suffix[0]), L".%lu-%lu-%u",
                static_cast<unsigned long>(::GetCurrentProcessId()),
                static_cast<unsigned long>(::GetTickCount()), attempt);
  return target.substr(0, name_at) + L"." + target.substr(name_at) + suffix;
}

bool held_by_another(DWORD error) {
  // Only these two errors lead put_in_place on to ReplaceFileW; after another one it gives up.
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

}  // namespace

FileReplacement FileReplacement::start(const std::wstring& target, UserSecurity user) {
  FileReplacement replacement;
  // An empty path or one ending in a separator names no file.
  if (target.empty() || target.back() == L'\\' || target.back() == L'/' ||
      !replaceable_target(target, user))
    return replacement;
  replacement.target_ = target;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::wstring temp = temp_name(target, attempt);
    UniqueHandle file(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, user.private_attributes(),
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid()) {
      replacement.temp_ = std::move(temp);
      replacement.file_ = std::move(file);
      replacement.user_ = std::move(user);
      return replacement;
    }
    // Only a taken name is worth another attempt. Another error, such as a missing directory,
    // would come back for the next name too.
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return replacement;
}

FileReplacement FileReplacement::start_at(const std::wstring& target, std::wstring temp,
                                          UserSecurity user) {
  FileReplacement replacement;
  if (target.empty() || target.back() == L'\\' || target.back() == L'/' ||
      !replaceable_target(target, user))
    return replacement;
  // One attempt only, since the caller chose the name; CREATE_NEW makes a name already in use a
  // failure.
  UniqueHandle file(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, user.private_attributes(),
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return replacement;
  replacement.target_ = target;
  replacement.temp_ = std::move(temp);
  replacement.file_ = std::move(file);
  replacement.user_ = std::move(user);
  return replacement;
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    // The file this object still holds is removed first; once its name is overwritten, nothing
    // would delete it.
    abandon();
    ReplacementBase::operator=(std::move(other));
    user_ = std::move(other.user_);
  }
  return *this;
}

bool put_in_place(const std::wstring& temp, const std::wstring& target, UserSecurity& user) {
  // The target is looked at again: it may have become a directory or another's file meanwhile.
  if (!replaceable_target(target, user)) return false;
  if (::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  if (!held_by_another(::GetLastError())) return false;
  if (!::ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                      nullptr, nullptr))
    return false;
  // ReplaceFileW gave the new file the old one's security; it is made the user's alone again.
  const UniqueHandle placed(::CreateFileW(target.c_str(), WRITE_DAC | READ_CONTROL,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr));
  return placed.valid() && user.make_private(placed.get());
}

bool FileReplacement::commit() {
  if (!started()) return false;
  // The handle was opened without sharing, so the rename would fail while it is open.
  file_.close();
  if (!put_in_place(temp_, target_, *user_)) {
    // Kept across abandon(), whose own system calls may change the last error the caller is to
    // see.
    const DWORD error = ::GetLastError();
    abandon();
    ::SetLastError(error);
    return false;
  }
  temp_.clear();
  return true;
}

void FileReplacement::abandon() {
  file_.close();
  if (!started()) return;
  ::DeleteFileW(temp_.c_str());
  temp_.clear();
}

std::wstring FileReplacement::release() {
  file_.close();
  // Emptying the name here keeps the destructor from deleting a file that now belongs to the
  // caller.
  return std::exchange(temp_, std::wstring());
}

}  // namespace platform::windows
