// SpoolFile: a temporary file that holds what a render would otherwise keep in memory until its
// end (the GIF's frames), so that memory stays at a few screens however many frames there are.
// It has no name: it is unlinked as soon as it is made (in $TMPDIR when that is an absolute path,
// otherwise /tmp), so nothing is left behind whatever way the program ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tools::twirlix {

class SpoolFile {
 public:
  // Its errors are reported as failures to write `output`, the file it keeps data for: "cannot
  // write 'x.gif': its frames cannot be kept in a temporary file: why". Throws ToolError.
  explicit SpoolFile(std::string output);
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  // Appends `size` bytes and gives the offset they start at. Throws ToolError.
  std::uint64_t append(const std::uint8_t* bytes, std::size_t size);
  // Reads back `size` bytes from `offset`, which append gave. Throws ToolError.
  void read(std::uint64_t offset, std::uint8_t* bytes, std::size_t size) const;

 private:
  [[noreturn]] void fail() const;

  std::string output_;
  int fd_ = -1;
  std::uint64_t end_ = 0;
};

}  // namespace tools::twirlix
