// ReplacementBase: what a file replacement holds on every system (platform/layer/files/ and
// platform/windows/files/file_replacement.h): the target's name, the temporary file's name, and
// the temporary file, open for writing until the writer takes it. The temporary name is empty
// once the file is put in place or removed, and then the replacement is over; a replacement moved
// from holds nothing, so only one of the two ever removes the file.
#pragma once

#include <utility>

namespace platform::files {

template <class Path, class File>
class ReplacementBase {
 public:
  bool started() const { return !temp_.empty(); }
  const Path& target() const { return target_; }
  // The temporary file, for writing; taken once.
  File take_file() { return std::move(file_); }

 protected:
  ReplacementBase() = default;
  ReplacementBase(ReplacementBase&& other) noexcept
      : target_(std::move(other.target_)),
        temp_(std::exchange(other.temp_, Path())),
        file_(std::move(other.file_)) {}
  // The caller removes what it held first.
  ReplacementBase& operator=(ReplacementBase&& other) noexcept {
    target_ = std::move(other.target_);
    temp_ = std::exchange(other.temp_, Path());
    file_ = std::move(other.file_);
    return *this;
  }
  ~ReplacementBase() = default;

  Path target_;
  Path temp_;
  File file_;
};

}  // namespace platform::files
