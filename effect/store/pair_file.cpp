/*
 * Each open file has one owning object: a move leaves the source holding the closed value, which
 * read and close test before they touch the handle.
 */
#include "effect/store/pair_file.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace effect::store {

bool pair_file_exists(const std::optional<std::string>& path) {
  if (!path) return false;
  platform::OFSTRUCT info{};
  return platform::OpenFile(path->c_str(), &info, platform::of_exist) > 0;
}

PairFile::PairFile(const std::optional<std::string>& path, platform::UINT style) {
  if (!path) return;
  platform::OFSTRUCT info{};
  const platform::HFILE file = platform::OpenFile(path->c_str(), &info, style);
  if (file != closed) file_ = file;
}

PairFile::PairFile(PairFile&& other) noexcept : file_(std::exchange(other.file_, closed)) {}

PairFile& PairFile::operator=(PairFile&& other) noexcept {
  // Without this test a self-move would close the file it is meant to keep.
  if (this != &other) {
    close();
    file_ = std::exchange(other.file_, closed);
  }
  return *this;
}

std::size_t PairFile::read(std::span<std::uint8_t> buffer) {
  if (!is_open() || buffer.empty()) return 0;
  // ReadFile counts in 32 bits: a buffer of 4294967296 bytes asks for 4294967295, where a bare
  // cast would give 0.
  const auto bytes = static_cast<platform::DWORD>(
      std::min<std::size_t>(buffer.size(), std::numeric_limits<platform::DWORD>::max()));
  platform::DWORD done = 0;
  if (!platform::ReadFile(platform::file_handle(file_), buffer.data(), bytes, &done, nullptr))
    return 0;
  return std::min<std::size_t>(done, bytes);
}

void PairFile::close() {
  if (!is_open()) return;
  // The member is marked closed as its handle is taken, so the destructor's later call returns
  // early.
  platform::CloseHandle(platform::file_handle(std::exchange(file_, closed)));
}

}  // namespace effect::store
