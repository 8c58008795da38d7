#include "platform/windows/files/store_directory.h"

#include <string>

#include "platform/why_report.h"
#include "platform/windows/files/own_file.h"

namespace platform::windows {
namespace {

constexpr wchar_t directory_name[] = L".twirlix-pair";
constexpr DWORD any_share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string narrow(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// The final path of what is at `path` (links followed, as the system opens it); nullopt when
// nothing is there or it cannot be opened.
std::optional<std::wstring> final_of(const std::wstring& path) {
  const UniqueHandle file(
      ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, any_share, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return file.valid() ? final_path(file.get()) : std::nullopt;
}

bool starts_with_path(const std::wstring& path, const std::wstring& prefix) {
  return path.size() > prefix.size() && same_path(path.substr(0, prefix.size()), prefix) &&
         (path[prefix.size()] == L'\\' || path[prefix.size()] == L'/');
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
  const std::string shown = narrow(dir.path_);
  if (!own_directory(dir.path_, user)) {
    report_why("the store's directory " + shown + " is no directory of the user's own");
    return std::nullopt;
  }
  const std::optional<std::wstring> store_final = final_directory_path(dir.store_);
  const std::optional<std::wstring> path_final = final_directory_path(dir.path_);
  if (!store_final || !path_final ||
      !same_path(*path_final, *store_final + L"\\" + directory_name)) {
    report_why("the store's directory " + shown + " leads elsewhere (a link)");
    return std::nullopt;
  }
  dir.store_final_ = *store_final;
  dir.path_final_ = *path_final;
  // A lock that is a link elsewhere would make OPEN_ALWAYS create or lock a file outside.
  const std::wstring lock = dir.file(L"lock");
  if (exists(lock) && !dir.own_entry(L"lock")) {
    report_why("the lock " + narrow(lock) +
               " leads outside the store (a link): the store is left alone");
    return std::nullopt;
  }
  dir.lock_file_ = UniqueHandle(::CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE, any_share,
                                              user.private_attributes(), OPEN_ALWAYS,
                                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!dir.lock_file_.valid() || !own_single_file(dir.lock_file_.get(), user) ||
      !opened_as_named(dir.lock_file_.get(), lock)) {
    report_why("the lock " + narrow(lock) + " is no file of the user's own (error " +
               std::to_string(::GetLastError()) + "): the store is left alone");
    return std::nullopt;
  }
  dir.user_ = std::move(user);
  return dir;
}

bool StoreDirectory::lock(Lock kind) {
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY |
                      (kind == Lock::exclusive ? static_cast<DWORD>(LOCKFILE_EXCLUSIVE_LOCK) : 0);
  const DWORD started = ::GetTickCount();
  for (DWORD pause = 1;; pause = pause < 16 ? pause * 2 : pause) {
    OVERLAPPED at{};
    if (::LockFileEx(lock_file_.get(), flags, 0, 1, 0, &at)) return locked_ = true;
    if (::GetLastError() != ERROR_LOCK_VIOLATION || ::GetTickCount() - started >= lock_wait_ms) {
      report_why("another program has held the lock of the store " + narrow(store_) +
                 " for longer than " + std::to_string(lock_wait_ms) + " ms");
      return false;
    }
    ::Sleep(pause);
  }
}

void StoreDirectory::unlock() {
  if (!locked_) return;
  OVERLAPPED at{};
  ::UnlockFileEx(lock_file_.get(), 0, 1, 0, &at);
  locked_ = false;
}

bool StoreDirectory::own_entry(const std::wstring& name) const {
  const std::optional<std::wstring> seen = final_of(file(name));
  return seen && same_path(*seen, path_final_ + L"\\" + name);
}

bool StoreDirectory::own_staged(const std::wstring& staged) const {
  const std::wstring prefix = path_ + L"\\staged-";
  if (staged.size() <= prefix.size() || !same_path(staged.substr(0, prefix.size()), prefix))
    return false;
  return staged.find_first_not_of(L"0123456789-", prefix.size()) == std::wstring::npos;
}

bool StoreDirectory::inside(const std::wstring& target) const {
  const std::optional<std::wstring> full = full_directory(target);
  if (!full || !starts_with_path(*full, store_)) return false;
  const std::wstring relative = full->substr(store_.size() + 1);
  // Plain parts only: no "..", no drive or stream, not the store's own directory.
  std::wstring expected = store_final_;
  std::size_t start = 0;
  while (start <= relative.size()) {
    const std::size_t end = std::min(relative.find_first_of(L"\\/", start), relative.size());
    const std::wstring part = relative.substr(start, end - start);
    if (part.empty() || part == L"." || part == L".." || part.find(L':') != std::wstring::npos ||
        (start == 0 && same_path(part, directory_name)))
      return false;
    expected += L"\\" + part;
    start = end + 1;
  }
  // Each sub-folder a real directory whose final path is the one its names give.
  const std::size_t last = full->find_last_of(L"\\/");
  const std::size_t expected_last = expected.find_last_of(L'\\');
  if (last > store_.size()) {
    const std::optional<std::wstring> dir = final_directory_path(full->substr(0, last));
    if (!dir || !same_path(*dir, expected.substr(0, expected_last))) return false;
  }
  if (!exists(*full)) return true;
  const std::optional<std::wstring> seen = final_of(*full);
  return seen && same_path(*seen, expected);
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

namespace {

// A staged file put in place by an earlier, cut-off pass is no longer there and needs nothing.
bool flush_staged(const std::vector<StagedFile>& files) {
  for (const StagedFile& f : files) {
    if (!exists(f.staged)) continue;
    const UniqueHandle file(::CreateFileW(f.staged.c_str(), GENERIC_WRITE, any_share, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid() || !::FlushFileBuffers(file.get())) return false;
  }
  return true;
}

}  // namespace

bool StoreDirectory::put_in_place(const std::vector<StagedFile>& files) {
  for (const StagedFile& f : files) {
    if (!own_staged(f.staged) || !inside(f.target)) {
      report_why("nothing was stored: " + narrow(f.target) +
                 " is no name inside the store reached through no link");
      return false;
    }
  }
  // The staged files are on the disk before the journal that puts them in place.
  if (!locked_ || !flush_staged(files) || !write_journal(files)) {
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
    // Each move reaches the disk before it returns, so the journal goes only after both did.
    ok = replaceable_target(f.target, *user_) &&
         (!exists(f.target) || exists(old) ||
          ::MoveFileExW(f.target.c_str(), old.c_str(), MOVEFILE_WRITE_THROUGH)) &&
         ::MoveFileExW(f.staged.c_str(), f.target.c_str(), MOVEFILE_WRITE_THROUGH);
  }
  if (!ok) {
    // Back as it was: the new files staged again, the old ones in their places.
    for (std::size_t i = placed; i-- > 0;) {
      const StagedFile& f = files[i];
      if (!exists(f.staged) && exists(f.target))
        ::MoveFileExW(f.target.c_str(), f.staged.c_str(), 0);
      if (exists(old_file(i))) ::MoveFileExW(old_file(i).c_str(), f.target.c_str(), 0);
    }
  }
  ::DeleteFileW(file(L"journal").c_str());
  clear();
  return ok;
}

bool StoreDirectory::set_aside_journal(const std::wstring& fault) {
  const std::string journal = narrow(file(L"journal"));
  // Moved only when it is a file in the store's own directory: Wine's MoveFileExW would move
  // what a link leads to.
  if (own_entry(L"journal")) {
    for (int n = 0; n < 100; ++n) {
      const std::wstring aside = file(L"set-aside-" + std::to_wstring(n));
      if (exists(aside)) continue;
      if (!::MoveFileExW(file(L"journal").c_str(), aside.c_str(), 0)) break;
      report_why("the journal " + journal + " " + narrow(fault) +
                 ", so it was not followed: set aside as " + narrow(aside));
      return true;
    }
  }
  report_why("the journal " + journal + " " + narrow(fault) +
             " and cannot be set aside: the store cannot be used until it is removed");
  return false;
}

bool StoreDirectory::recover() {
  bool ok = true;
  if (has_journal()) {
    const std::wstring journal = file(L"journal");
    std::optional<std::vector<StagedFile>> files;
    std::wstring fault;
    {
      const UniqueHandle held(::CreateFileW(journal.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (!own_entry(L"journal"))
        fault = L"leads outside the store (a link)";
      else if (!held.valid() || !own_single_file(held.get(), *user_))
        fault = L"is no file of the user's own with one name";
    }
    if (fault.empty()) {
      const std::optional<std::wstring> text = read_journal(journal);
      files = text ? parse_journal(*text) : std::nullopt;
      // A journal appears whole, so one that cannot be read was not written by us.
      if (!files) fault = L"is not a journal this library writes";
    }
    for (std::size_t k = 0; fault.empty() && k < files->size(); ++k) {
      if (!own_staged((*files)[k].staged) || !inside((*files)[k].target))
        fault = L"names " + (*files)[k].target + L", which is no name of the store's";
    }
    if (fault.empty()) {
      ok = put_in_place(*files);
    } else {
      ok = set_aside_journal(fault);
    }
  }
  clear();
  return ok;
}

namespace {

bool left_by_a_change(const std::wstring& name) {
  return name.rfind(L"staged-", 0) == 0 || name.rfind(L"old-", 0) == 0 || name == L"journal.new" ||
         name == L"journal";
}

}  // namespace

bool StoreDirectory::has_leftovers() const {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(file(L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool any = false;
  do {
    any = left_by_a_change(found.cFileName) && !staged_by_a_live_process(found.cFileName);
  } while (!any && ::FindNextFileW(search, &found));
  ::FindClose(search);
  return any;
}

void StoreDirectory::clear() {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(file(L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    // A name of ours that leads elsewhere (a link) is left alone: what it leads to is not ours.
    // A live writer's staged files are its change's, being written or waiting for the lock.
    if (left_by_a_change(name) && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        !staged_by_a_live_process(name) && own_entry(name))
      ::DeleteFileW(file(name).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

}  // namespace platform::windows
