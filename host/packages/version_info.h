// Reading a version resource: the VS_VERSIONINFO block of a module, as the platform lays it out —
// a tree of blocks, each a length, a value length, a type (0 binary, 1 text), a zero-terminated
// UTF-16 key and a value, every part aligned to 32 bits from the start of the resource. The root
// "VS_VERSION_INFO" holds the fixed file information (signature 0xFEEF04BD, file and product
// versions); its children "StringFileInfo" (string tables keyed by language and code page in
// eight hex digits, e.g. "041904E3") and "VarFileInfo" (the "Translation" pairs).
//
// Every length is checked against what remains before it is used; a damaged resource raises
// EVersionInfoError saying what is wrong. Children of unknown keys are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class EVersionInfoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct VersionTranslation {
  std::uint16_t language = 0;
  std::uint16_t code_page = 0;
  friend bool operator==(const VersionTranslation&, const VersionTranslation&) = default;
};

struct VersionString {
  std::string table;  // the string table's key, e.g. "041904E3"
  std::string name;   // UTF-8
  std::string value;  // UTF-8
};

struct VersionInfo {
  std::array<std::uint16_t, 4> file_version{};  // major, minor, release, build
  std::array<std::uint16_t, 4> product_version{};
  std::uint32_t file_flags = 0;
  std::uint32_t file_os = 0;
  std::uint32_t file_type = 0;
  std::vector<VersionTranslation> translations;
  std::vector<VersionString> strings;

  // The value of the named string in the first table that has it, or null.
  const std::string* find_string(std::string_view name) const;
};

VersionInfo read_version_info(std::span<const unsigned char> resource);

// "1.0.0.0"
std::string version_text(const std::array<std::uint16_t, 4>& version);

}  // namespace host
