/*
 * Passes small reads and writes through one buffer, so that the system is called only when the
 * buffer runs empty or full, or a request is large enough to bypass it. An object works in one
 * direction only, so both directions can share used_. close() settles the outcome: it flushes,
 * closes the handle, then commits a replacement or hands it to the staging.
 */
#include "platform/windows/files/buffered_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform::windows {
namespace {

constexpr std::size_t largest_call = std::numeric_limits<DWORD>::max();

// In a 64-bit build 5000000000 bytes are cut to 4294967295; the other 705032705 are left to the
// caller's loop.
DWORD call_size(std::size_t bytes) {
  return static_cast<DWORD>(std::min(bytes, largest_call));
}

bool write_all(HANDLE file, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    DWORD written = 0;
    // A call that succeeds but writes nothing counts as a failure, or the loop would never end.
    if (!::WriteFile(file, bytes, call_size(count), &written, nullptr) || written == 0)
      return false;
    bytes += written;
    count -= written;
  }
  return true;
}

// Bytes read, 0 at the end of the file; false on an error.
bool read_some(HANDLE file, std::uint8_t* bytes, std::size_t count, std::size_t& got) {
  DWORD read = 0;
  const bool ok = ::ReadFile(file, bytes, call_size(count), &read, nullptr) != 0;
  got = ok ? read : 0;
  return ok;
}

}  // namespace

BufferedFile::BufferedFile(UniqueHandle file, Access access)
    : file_(std::move(file)), access_(access), buffer_(buffer_size) {}

// file_ is declared before replacement_, so the handle is taken out before the replacement is
// moved.
BufferedFile::BufferedFile(FileReplacement replacement, std::shared_ptr<PairStaging> staging)
    : file_(replacement.take_handle()),
      access_(Access::write),
      replacement_(std::move(replacement)),
      staging_(std::move(staging)),
      buffer_(buffer_size) {}

BufferedFile::~BufferedFile() {
  if (file_.valid() && !replacement_.started()) close();
  // The change is told of the loss here; replacement_'s own destructor then deletes the temporary
  // file.
  if (replacement_.started() && staging_ && !staging_->over()) staging_->failed();
}

bool BufferedFile::read(void* buffer, std::size_t bytes, std::size_t& done) {
  done = 0;
  if (access_ != Access::read || !file_.valid()) return false;
  auto* out = static_cast<std::uint8_t*>(buffer);
  while (done < bytes) {
    if (next_ == used_) {
      if (bytes - done >= buffer_.size()) {  // a large read needs no detour through the buffer
        std::size_t got = 0;
        if (!read_some(file_.get(), out + done, bytes - done, got)) return false;
        if (got == 0) return true;
        done += got;
        continue;
      }
      if (!fill()) return false;
      if (used_ == 0) return true;  // end of the file
    }
    const std::size_t take = std::min(bytes - done, used_ - next_);
    std::memcpy(out + done, buffer_.data() + next_, take);
    next_ += take;
    done += take;
  }
  return true;
}

bool BufferedFile::fill() {
  next_ = used_ = 0;
  return read_some(file_.get(), buffer_.data(), buffer_.size(), used_);
}

bool BufferedFile::write(const void* buffer, std::size_t bytes) {
  if (access_ != Access::write || !file_.valid() || failed_) return false;
  if (bytes == 0) return true;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  // Waiting bytes go out first to keep the order. With 60000 waiting, 10000 more exceed 65536: the
  // buffer is flushed and the 10000 start it afresh.
  if (used_ + bytes > buffer_.size() && !flush()) return false;
  if (bytes >= buffer_.size()) {
    failed_ = !write_all(file_.get(), in, bytes);
    return !failed_;
  }
  std::memcpy(buffer_.data() + used_, in, bytes);
  used_ += bytes;
  return true;
}

bool BufferedFile::flush() {
  if (failed_) return false;
  failed_ = !write_all(file_.get(), buffer_.data(), used_);
  used_ = 0;
  return !failed_;
}

bool BufferedFile::close() {
  if (!file_.valid()) return false;
  const bool flushed = access_ != Access::write || flush();
  // Closed before the replacement is settled: the temporary file is opened without sharing, so an
  // open handle would block its rename or removal.
  const bool closed = file_.close();
  if (!replacement_.started()) return flushed && closed;
  if (!flushed || !closed) {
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
