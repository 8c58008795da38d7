// PairFile: one file of the stored pair, opened with OpenFile and closed exactly once
// with CloseHandle, on every path. A file that could not be opened is simply not open: reads give
// nothing and writes do nothing, so no call ever goes through an invalid handle. Each read and each
// write is one ReadFile or WriteFile call, which keeps the calls a caller makes visible as they
// are.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "effect/store/byte_source.h"
#include "platform/win32.h"

namespace effect::store {

// The existence test: OpenFile with OF_EXIST, its own OFSTRUCT, a result above 0. No path, no file.
bool pair_file_exists(const std::optional<std::string>& path);

// One WriteFile of `bytes` to `file`, an HFILE that OpenFile gave; nothing when it is HFILE_ERROR.
// Its result is not looked at. Inline, as the write lands in the file's buffer without a call
// when it fits (platform/win32.h).
inline void write_field(platform::HFILE file, std::span<const std::uint8_t> bytes) {
  if (file == platform::hfile_error) return;
  platform::DWORD done = 0;
  platform::WriteFile(platform::file_handle(file), bytes.data(),
                      static_cast<platform::DWORD>(bytes.size()), &done, nullptr);
}

class PairFile {
 public:
  PairFile() = default;
  // OpenFile with `style` and an OFSTRUCT of its own; not open when there is no path or it fails.
  PairFile(const std::optional<std::string>& path, platform::UINT style);
  ~PairFile() { close(); }
  PairFile(PairFile&& other) noexcept;
  PairFile& operator=(PairFile&& other) noexcept;
  PairFile(const PairFile&) = delete;
  PairFile& operator=(const PairFile&) = delete;

  bool is_open() const { return file_ != closed; }
  // One ReadFile into the front of `buffer`; the bytes it read (0 when not open or it fails).
  std::size_t read(std::span<std::uint8_t> buffer);
  // One WriteFile of `bytes` (write_field).
  void write(std::span<const std::uint8_t> bytes) { write_field(file_, bytes); }
  // The file as OpenFile gave it: HFILE_ERROR when not open.
  platform::HFILE handle() const { return file_; }
  void close();

 private:
  static constexpr platform::HFILE closed = static_cast<platform::HFILE>(-1);  // HFILE_ERROR
  platform::HFILE file_ = closed;
};

// An open file read as a ByteSource, one ReadFile per read.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(PairFile& file) : file_(file) {}
  std::size_t read(std::span<std::uint8_t> buffer) override { return file_.read(buffer); }

 private:
  PairFile& file_;
};

}  // namespace effect::store
