#include "platform/windows/files/pair_staging.h"

namespace platform::windows {
namespace {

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
  return dir->size() > store_.size() && same_path(dir->substr(0, store_.size()), store_) &&
         ((*dir)[store_.size()] == L'\\' || (*dir)[store_.size()] == L'/');
}

std::optional<std::wstring> PairStaging::begin_file() {
  if (!locked_ || over_) return std::nullopt;
  ++open_;
  return staging_dir_ + L"\\staged-" + std::to_wstring(next_++);
}

void PairStaging::finished(std::wstring staged, std::wstring target) {
  --open_;
  files_.push_back({std::move(staged), std::move(target)});
}

}  // namespace platform::windows
