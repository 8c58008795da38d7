/*
 * Keeps the account of one change: which files are being written, which are finished and where
 * they go. begin_file raises the count of open files, and finished or failed lowers it again;
 * complete() holds only at zero with no failure, so each name given out needs exactly one of the
 * two calls. The path helpers bring paths to one form, so that a target can be matched with the
 * store by text.
 */
#include "platform/windows/files/pair_staging.h"

#include <atomic>
#include <cwchar>
#include <string_view>

namespace platform::windows {
namespace {

// Works on the text of the path alone, so the file need not exist yet.
std::optional<std::wstring> full_path(const std::wstring& path) {
  const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return std::nullopt;
  full.resize(length);
  return full;
}

void drop_trailing_separators(std::wstring& path) {
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
}

}  // namespace

std::optional<std::wstring> full_directory(const std::wstring& directory) {
  std::optional<std::wstring> full = full_path(directory);
  if (full) drop_trailing_separators(*full);
  return full;
}

// "C:\store\sub\a.dat" gives "C:\store\sub".
std::optional<std::wstring> directory_of(const std::wstring& path) {
  std::optional<std::wstring> full = full_path(path);
  if (!full) return std::nullopt;
  const std::size_t slash = full->find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::nullopt;
  full->resize(slash);
  drop_trailing_separators(*full);
  return full;
}

bool same_path(const std::wstring& a, const std::wstring& b) {
  // The API takes lengths as int, hence the upper limit. Case is ignored, but that never changes a
  // length, so paths of different sizes cannot match.
  if (a.size() != b.size() || a.size() > 0x7fffffff) return false;
  const int length = static_cast<int>(a.size());
  return ::CompareStringOrdinal(a.c_str(), length, b.c_str(), length, TRUE) == CSTR_EQUAL;
}

bool PairStaging::covers(const std::wstring& target) const {
  // A sub-folder's file too: it is staged and put in place with the rest, and only once its
  // sub-folder is found to be a real directory inside the store (StoreDirectory::inside).
  const std::optional<std::wstring> dir = directory_of(target);
  if (!dir || store_.empty()) return false;
  if (same_path(*dir, store_)) return true;
  // The character after the common part must be a separator: with the store "C:\store",
  // "C:\store\sub" is covered and "C:\store2" is not. The size test comes first so that this
  // character exists.
  return dir->size() > store_.size() && same_path(dir->substr(0, store_.size()), store_) &&
         ((*dir)[store_.size()] == L'\\' || (*dir)[store_.size()] == L'/');
}

std::optional<std::wstring> PairStaging::begin_file() {
  // Refused before the count is raised, so the caller must not report failed() for it.
  if (staging_dir_.empty() || over_) return std::nullopt;
  // The process's id and a number of its own: two changes at once never share a name.
  static std::atomic<unsigned> next{0};
  ++open_;
  return staging_dir_ + L"\\staged-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(next++);
}

void PairStaging::finished(std::wstring staged, std::wstring target) {
  --open_;
  files_.push_back({std::move(staged), std::move(target)});
}

bool PairStaging::all_there() const {
  // With no files recorded the answer is true.
  for (const StagedFile& f : files_)
    if (::GetFileAttributesW(f.staged.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  return true;
}

bool staged_by_a_live_process(const std::wstring& name) {
  constexpr std::wstring_view prefix = L"staged-";
  if (name.rfind(prefix, 0) != 0) return false;
  // In "staged-1234-7" the prefix takes 7 characters and the next dash is at 11, which leaves
  // "1234" as the id.
  const std::size_t dash = name.find(L'-', prefix.size());
  if (dash == std::wstring::npos || dash == prefix.size()) return false;  // an older writer's
  const unsigned long id =
      std::wcstoul(name.substr(prefix.size(), dash - prefix.size()).c_str(), nullptr, 10);
  if (id == ::GetCurrentProcessId()) return true;
  const HANDLE process =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return false;
  DWORD code = 0;
  // A process that has ended can still be opened while someone holds a handle to it, so its exit
  // code decides.
  const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}

void PairStaging::discard() {
  for (const StagedFile& f : files_) ::DeleteFileW(f.staged.c_str());
  // Forgetting the names makes a second call harmless.
  files_.clear();
}

}  // namespace platform::windows
