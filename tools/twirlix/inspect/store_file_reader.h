// StoreFileReader: a file of a stored pair opened for `twirlix raster` and the store checks, with
// the refusals of the component's own reader: only a regular file is read, never one reached
// through a symbolic link. A FIFO or a device in a file's place is refused when it is opened, so
// nothing waits for a writer or reads without end.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "effect/store/byte_source.h"

namespace tools::twirlix {

class StoreFileReader : public effect::store::ByteSource {
 public:
  // `what` names the file in messages ("size file"). Throws ToolError:
  // "cannot open the size file 'path': it is a FIFO, not a regular file".
  StoreFileReader(const std::string& path, const std::string& what);
  ~StoreFileReader() override;
  StoreFileReader(const StoreFileReader&) = delete;
  StoreFileReader& operator=(const StoreFileReader&) = delete;

  // The file's length when it was opened.
  std::uint64_t length() const { return length_; }
  // Fewer bytes than asked only at the end; a read error throws ToolError.
  std::size_t read(std::span<std::uint8_t> buffer) override;

 private:
  [[noreturn]] void fail(const std::string& why) const;

  std::string path_;
  std::string what_;
  int fd_ = -1;
  std::uint64_t length_ = 0;
};

}  // namespace tools::twirlix
