#include "host/packages/library_file_check.h"

// ELF is how Linux packages are stored. A Windows package is a PE file, whose sections the
// system checks against the file when it maps the image: LoadLibrary refuses a file cut short
// (tests/package/windows shows it), so there is nothing to look at first.
#ifndef _WIN32

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace host {
namespace {

using FileHeader = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);
using SectionHeader = ElfW(Shdr);

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char host_data = ELFDATA2LSB;
#else
constexpr unsigned char host_data = ELFDATA2MSB;
#endif
constexpr unsigned char host_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::filesystem::path& file)
      : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool open() const { return fd_ >= 0; }
  std::uint64_t length() const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  }
  // All `bytes` from `offset`, or false.
  bool read_at(std::uint64_t offset, void* buffer, std::size_t bytes) const {
    auto* at = static_cast<char*>(buffer);
    while (bytes > 0) {
      const ssize_t got = ::pread(fd_, at, bytes, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      at += got;
      bytes -= static_cast<std::size_t>(got);
      offset += static_cast<std::uint64_t>(got);
    }
    return true;
  }

 private:
  int fd_;
};

// Where a range of `count` entries of `size` bytes from `offset` ends, or nothing on overflow.
std::optional<std::uint64_t> end_of(std::uint64_t offset, std::uint64_t count, std::uint64_t size) {
  if (size != 0 && count > (UINT64_MAX - offset) / size) return std::nullopt;
  return offset + count * size;
}

std::string cut_short(std::uint64_t reach, std::uint64_t length) {
  return "it is cut short: its contents reach byte " + std::to_string(reach) + ", the file has " +
         std::to_string(length);
}

// The furthest byte the program headers' segments take from the file.
std::optional<std::string> segments_fault(const ReadOnlyFile& in, const FileHeader& header,
                                          std::uint64_t length, std::uint64_t& reach) {
  if (header.e_phnum == 0) return std::nullopt;
  if (header.e_phentsize != sizeof(ProgramHeader))
    return "its program headers are damaged (entries of " + std::to_string(header.e_phentsize) +
           " bytes)";
  const std::optional<std::uint64_t> table_end =
      end_of(header.e_phoff, header.e_phnum, sizeof(ProgramHeader));
  if (!table_end) return "its program headers are damaged";
  if (*table_end > length) return cut_short(*table_end, length);
  std::vector<ProgramHeader> segments(header.e_phnum);
  if (!in.read_at(header.e_phoff, segments.data(), segments.size() * sizeof(ProgramHeader)))
    return "its program headers cannot be read";
  for (const ProgramHeader& segment : segments) {
    const std::optional<std::uint64_t> end = end_of(segment.p_offset, 1, segment.p_filesz);
    if (!end) return "a segment of it is damaged";
    if (*end > reach) reach = *end;
  }
  return std::nullopt;
}

std::optional<std::string> sections_fault(const FileHeader& header, std::uint64_t& reach) {
  if (header.e_shoff == 0) return std::nullopt;  // no section table: nothing to check
  if (header.e_shentsize != sizeof(SectionHeader))
    return "its section headers are damaged (entries of " + std::to_string(header.e_shentsize) +
           " bytes)";
  // A count of 0 with a table means the count is kept in the first entry: that one at least.
  const std::uint64_t count = header.e_shnum == 0 ? 1 : header.e_shnum;
  const std::optional<std::uint64_t> end = end_of(header.e_shoff, count, sizeof(SectionHeader));
  if (!end) return "its section headers are damaged";
  if (*end > reach) reach = *end;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> library_file_fault(const std::filesystem::path& file) {
  const ReadOnlyFile in(file);
  if (!in.open()) return "it cannot be opened: " + std::string(std::strerror(errno));
  const std::uint64_t length = in.length();
  FileHeader header{};
  if (length < sizeof header) {
    if (length >= SELFMAG) {
      unsigned char magic[SELFMAG];
      if (in.read_at(0, magic, SELFMAG) && std::memcmp(magic, ELFMAG, SELFMAG) == 0)
        return cut_short(sizeof header, length);
    }
    return std::nullopt;  // no ELF file: the loader says so
  }
  if (!in.read_at(0, &header, sizeof header)) return "it cannot be read";
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != host_class ||
      header.e_ident[EI_DATA] != host_data)
    return std::nullopt;
  std::uint64_t reach = sizeof header;
  if (auto fault = segments_fault(in, header, length, reach)) return fault;
  if (auto fault = sections_fault(header, reach)) return fault;
  if (reach > length) return cut_short(reach, length);
  return std::nullopt;
}

}  // namespace host

#else

namespace host {

std::optional<std::string> library_file_fault(const std::filesystem::path&) {
  return std::nullopt;
}

}  // namespace host

#endif  // _WIN32
