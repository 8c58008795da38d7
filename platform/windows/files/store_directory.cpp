/*
 * Replaces a set of files in a store as one change, using renames and a journal. open() checks
 * ownership and opens the lock file, and lock() must succeed before put_in_place(), which writes
 * the journal, moves each old file aside and renames the new one in. If a step fails, the same
 * files are walked backwards to restore the old state. recover() feeds a journal left by a cut-off
 * change through put_in_place() again, so the steps there must bear repeating. Without a journal
 * it only clears leftovers.
 */
#include "platform/windows/files/store_directory.h"

#include "platform/windows/files/own_file.h"

namespace platform::windows {
namespace {

constexpr wchar_t directory_name[] = L".twirlix-pair";
constexpr DWORD any_share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A real directory (no reparse point) that the user owns.
bool own_directory(const std::wstring& path, const UserSecurity& user) {
  // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS; the other flag opens a
  // link itself, so that its own attributes are seen and not its target's.
  const UniqueHandle dir(::CreateFileW(
      path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, any_share, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!dir.valid() || !::GetFileInformationByHandle(dir.get(), &info)) return false;
  const DWORD kind =
      info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  return kind == FILE_ATTRIBUTE_DIRECTORY && user.owns(dir.get());
}

// The journal: each staged file and its target on a line, "staged\ttarget", in UTF-16.
std::wstring journal_text(const std::vector<StagedFile>& files) {
  // Order counts: a file's index picks its old-<index> name, so recovery must get the files back
  // in the same order.
  std::wstring text;
  for (const StagedFile& f : files) text += f.staged + L'\t' + f.target + L'\n';
  return text;
}

std::optional<std::vector<StagedFile>> parse_journal(const std::wstring& text) {
  std::vector<StagedFile> files;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t tab = text.find(L'\t', at);
    const std::size_t end = text.find(L'\n', at);
    // Both marks are needed, tab first: "a\tb\n" gives a and b, while a last line without its
    // newline refuses the whole journal.
    if (tab == std::wstring::npos || end == std::wstring::npos || tab > end) return std::nullopt;
    files.push_back({text.substr(at, tab - at), text.substr(tab + 1, end - tab - 1)});
    at = end + 1;
  }
  return files;
}

std::optional<std::wstring> read_journal(const std::wstring& path) {
  const UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  LARGE_INTEGER size{};
  // The shift binds first, so the limit is 1048576 bytes; an odd size cannot be whole UTF-16
  // units.
  if (!file.valid() || !::GetFileSizeEx(file.get(), &size) || size.QuadPart > 1 << 20 ||
      size.QuadPart % 2 != 0)
    return std::nullopt;
  std::wstring text(static_cast<std::size_t>(size.QuadPart / 2), L'\0');
  DWORD read = 0;
  const DWORD bytes = static_cast<DWORD>(size.QuadPart);
  if (!::ReadFile(file.get(), text.data(), bytes, &read, nullptr) || read != bytes)
    return std::nullopt;
  return text;
}

}  // namespace

std::optional<StoreDirectory> StoreDirectory::open(const std::wstring& store, UserSecurity user) {
  const std::optional<std::wstring> full = full_directory(store);
  if (!full || !own_directory(*full, user)) return std::nullopt;
  StoreDirectory dir;
  dir.store_ = *full;
  dir.path_ = *full + L"\\" + directory_name;
  if (!::CreateDirectoryW(dir.path_.c_str(), user.private_directory_attributes()) &&
      ::GetLastError() != ERROR_ALREADY_EXISTS)
    return std::nullopt;
  if (!own_directory(dir.path_, user)) return std::nullopt;
  // Opened with full sharing: other processes must be able to open this file too, and only the
  // byte lock keeps them apart.
  dir.lock_file_ = UniqueHandle(
      ::CreateFileW(dir.file(L"lock").c_str(), GENERIC_READ | GENERIC_WRITE, any_share,
                    user.private_attributes(), OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!dir.lock_file_.valid() || !own_single_file(dir.lock_file_.get(), user)) return std::nullopt;
  dir.user_ = std::move(user);
  return dir;
}

bool StoreDirectory::lock(Lock kind) {
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY |
                      (kind == Lock::exclusive ? static_cast<DWORD>(LOCKFILE_EXCLUSIVE_LOCK) : 0);
  const DWORD started = ::GetTickCount();
  // Pauses run 1, 2, 4, 8, 16, 16 ms and so on. The unsigned tick difference stays right when
  // GetTickCount wraps to 0.
  for (DWORD pause = 1;; pause = pause < 16 ? pause * 2 : pause) {
    OVERLAPPED at{};
    // locked_ does not tell the kind, so the caller must itself ask for exclusive before
    // put_in_place() or recover().
    if (::LockFileEx(lock_file_.get(), flags, 0, 1, 0, &at)) return locked_ = true;
    if (::GetLastError() != ERROR_LOCK_VIOLATION || ::GetTickCount() - started >= lock_wait_ms)
      return false;
    ::Sleep(pause);
  }
}

void StoreDirectory::unlock() {
  if (!locked_) return;
  OVERLAPPED at{};
  ::UnlockFileEx(lock_file_.get(), 0, 1, 0, &at);
  locked_ = false;
}

bool StoreDirectory::has_journal() const {
  return exists(file(L"journal"));
}

bool StoreDirectory::write_journal(const std::vector<StagedFile>& files) {
  const std::wstring text = journal_text(files);
  const std::wstring fresh = file(L"journal.new");
  {
    const UniqueHandle out(::CreateFileW(fresh.c_str(), GENERIC_WRITE, 0,
                                         user_->private_attributes(), CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    // Flushed before the rename, so that the final name does not appear ahead of the contents on
    // disk.
    if (!out.valid() || !::WriteFile(out.get(), text.data(), bytes, &written, nullptr) ||
        written != bytes || !::FlushFileBuffers(out.get()))
      return false;
  }
  // The journal appears whole or not at all.
  return ::MoveFileExW(fresh.c_str(), file(L"journal").c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool StoreDirectory::put_in_place(const std::vector<StagedFile>& files) {
  if (!locked_ || !write_journal(files)) {
    ::DeleteFileW(file(L"journal.new").c_str());
    return false;
  }
  // Each file: the old one moved aside (readers that hold it open keep reading it), then the new
  // one renamed into the free name. Either step may be repeated after a cut: a staged file that is
  // no longer there was put in place already.
  std::size_t placed = 0;
  bool ok = true;
  for (; placed < files.size() && ok; ++placed) {
    const StagedFile& f = files[placed];
    if (!exists(f.staged)) continue;
    const std::wstring old = old_file(placed);
    // The target is checked before anything moves. With no replace flag a rename fails when its
    // destination exists, so neither one overwrites a file.
    ok = replaceable_target(f.target, *user_) &&
         (!exists(f.target) || exists(old) || ::MoveFileExW(f.target.c_str(), old.c_str(), 0)) &&
         ::MoveFileExW(f.staged.c_str(), f.target.c_str(), 0);
  }
  // placed was advanced past the failing file too: if the second of three fails, it is 2, and the
  // loop undoes 1, then 0.
  if (!ok) {
    // Back as it was: the new files staged again, the old ones in their places.
    for (std::size_t i = placed; i-- > 0;) {
      const StagedFile& f = files[i];
      // A missing staged file means the new one sits at the target; it must leave before the old
      // one can return.
      if (!exists(f.staged) && exists(f.target))
        ::MoveFileExW(f.target.c_str(), f.staged.c_str(), 0);
      if (exists(old_file(i))) ::MoveFileExW(old_file(i).c_str(), f.target.c_str(), 0);
    }
  }
  ::DeleteFileW(file(L"journal").c_str());
  // The journal goes first: were a cut to leave it with some staged files deleted, recovery would
  // take those as already placed.
  clear();
  return ok;
}

bool StoreDirectory::recover() {
  bool ok = true;
  if (has_journal()) {
    const std::optional<std::wstring> text = read_journal(file(L"journal"));
    const std::optional<std::vector<StagedFile>> files = text ? parse_journal(*text) : std::nullopt;
    // A journal appears whole, so one that cannot be read was not written by us: nothing of it
    // is put in place.
    ok = files && put_in_place(*files);
  }
  clear();
  return ok;
}

void StoreDirectory::clear() {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(file(L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    // rfind from 0 tests for a prefix. The lock file matches nothing here and stays.
    const bool ours = name.rfind(L"staged-", 0) == 0 || name.rfind(L"old-", 0) == 0 ||
                      name == L"journal.new" || name == L"journal";
    if (ours && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      ::DeleteFileW(file(name).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

}  // namespace platform::windows
