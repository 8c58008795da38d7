#include "platform/windows/files/buffered_file.h"

#include <algorithm>
#include <limits>
#include <string>

namespace platform::windows {
namespace {

constexpr std::size_t largest_call = std::numeric_limits<DWORD>::max();

// In a 64-bit build 5000000000 bytes are cut to 4294967295; the other 705032705 are left to the
// caller's loop.
DWORD call_size(std::size_t bytes) {
  return static_cast<DWORD>(std::min(bytes, largest_call));
}

}  // namespace

bool RawHandle::write_all(const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    DWORD written = 0;
    if (!::WriteFile(file_.get(), bytes, call_size(count), &written, nullptr) || written == 0)
      return false;
    bytes += written;
    count -= written;
  }
  return true;
}

bool RawHandle::read_some(std::uint8_t* bytes, std::size_t count, std::size_t& got) {
  DWORD read = 0;
  const bool ok = ::ReadFile(file_.get(), bytes, call_size(count), &read, nullptr) != 0;
  got = ok ? read : 0;
  return ok;
}

BufferedFile::BufferedFile(UniqueHandle file, Access access)
    : buffer_(RawHandle(std::move(file)), access) {}

BufferedFile::BufferedFile(FileReplacement replacement, std::shared_ptr<PairStaging> staging)
    : buffer_(RawHandle(replacement.take_file()), Access::write),
      replacement_(std::move(replacement)),
      staging_(std::move(staging)) {}

BufferedFile::~BufferedFile() {
  if (buffer_.valid() && !replacement_.started()) close();
  if (replacement_.started() && staging_ && !staging_->over()) staging_->failed();
}

bool BufferedFile::close() {
  if (!buffer_.valid()) return false;
  const bool written = buffer_.close();
  if (!replacement_.started()) return written;
  if (!written) {
    if (staging_ && !staging_->over()) staging_->failed();
    replacement_.abandon();
    return false;
  }
  return finish_replacement();
}

bool BufferedFile::finish_replacement() {
  if (!staging_) return replacement_.commit();
  if (staging_->over()) {  // the change ended without this file: it is not put in place
    replacement_.abandon();
    return false;
  }
  std::wstring target = replacement_.target();
  staging_->finished(replacement_.release(), std::move(target));
  return true;
}

}  // namespace platform::windows
