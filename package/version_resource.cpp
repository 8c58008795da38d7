/*
 * Builds the package's version resource as a tree of nested blocks in one growing byte vector.
 * Each write function opens a block with begin_block, writes its value or children and closes it
 * with end_block, which goes back to fill in the length. The root therefore closes last, after the
 * fixed information, the strings and the translation pair. The result is made on the first call
 * and kept for later ones.
 */
#include "package/version_resource.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace twirlix_package {
namespace {

constexpr std::uint16_t language_russian = 0x0419;
constexpr std::uint16_t code_page_cyrillic = 1251;
// Has to agree with the two numbers above, which go into the Translation pair: 0x0419, and 1251 =
// 0x04E3.
constexpr std::u16string_view string_table_key = u"041904E3";  // language, code page in hex
constexpr std::uint16_t version[4] = {1, 0, 0, 0};
// Kept apart from the numeric version, so the two have to be changed together.
constexpr std::u16string_view version_string = u"1.0.0.0";

constexpr std::uint32_t fixed_info_signature = 0xFEEF04BD;
constexpr std::uint32_t fixed_info_layout = 0x00010000;
constexpr std::uint32_t flags_mask = 0x3F;
constexpr std::uint32_t os_windows32 = 0x00000004;
constexpr std::uint32_t type_dll = 0x00000002;
constexpr std::uint16_t binary_value = 0;
constexpr std::uint16_t text_value = 1;

class VersionWriter {
 public:
  void u16(std::uint32_t value) {
    bytes_.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes_.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
  }
  void u32(std::uint32_t value) {
    u16(value & 0xFFFF);
    u16(value >> 16);
  }
  void text(std::u16string_view text) {  // with its terminating zero
    for (const char16_t unit : text) u16(unit);
    u16(0);
  }
  // Pads relative to the start of the vector, which is also where the root block starts.
  void align() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }

  // Writes a block's header and key; its length is filled in by end_block.
  std::size_t begin_block(std::u16string_view key, std::uint16_t value_length, std::uint16_t type) {
    // Padding before the start belongs to the enclosing block, so it is not counted in the length
    // of the sibling before it.
    align();
    const std::size_t start = bytes_.size();
    u16(0);
    u16(value_length);
    u16(type);
    text(key);
    // Puts the value or first child on a 32-bit boundary: the root's header and key take 6 + 32 =
    // 38 bytes, so its value starts at 40.
    align();
    return start;
  }
  void end_block(std::size_t start) {
    // Counts header, key, inner padding and value: Translation takes 6 + 24 + 2 + 4 = 36 bytes.
    // The field has 16 bits, so a block must stay below 65536 bytes.
    const std::size_t length = bytes_.size() - start;
    bytes_[start] = static_cast<unsigned char>(length & 0xFF);
    bytes_[start + 1] = static_cast<unsigned char>(length >> 8);
  }

  std::vector<unsigned char> take() && { return std::move(bytes_); }

 private:
  std::vector<unsigned char> bytes_;
};

void write_fixed_info(VersionWriter& out) {
  // Two 16-bit parts share each word, the more significant one on top: 1.0 gives 0x00010000.
  const std::uint32_t most = std::uint32_t{version[0]} << 16 | version[1];
  const std::uint32_t least = std::uint32_t{version[2]} << 16 | version[3];
  out.u32(fixed_info_signature);
  out.u32(fixed_info_layout);
  out.u32(most);  // file version
  out.u32(least);
  out.u32(most);  // product version
  out.u32(least);
  out.u32(flags_mask);
  out.u32(0);  // flags: no debug, pre-release, patched, private or special build
  out.u32(os_windows32);
  out.u32(type_dll);
  out.u32(0);  // subtype
  out.u32(0);  // date
  out.u32(0);
}

void write_string(VersionWriter& out, std::u16string_view name, std::u16string_view value) {
  // The values are our own few characters, so their length with the terminator fits 16 bits.
  const auto length = static_cast<std::uint16_t>(value.size() + 1);
  const std::size_t block = out.begin_block(name, length, text_value);
  out.text(value);
  out.end_block(block);
}

void write_string_info(VersionWriter& out) {
  const std::size_t info = out.begin_block(u"StringFileInfo", 0, text_value);
  const std::size_t table = out.begin_block(string_table_key, 0, text_value);
  // The flag marks the names that receive version_string.
  constexpr std::pair<std::u16string_view, bool> strings[] = {
      {u"CompanyName", false},      {u"FileDescription", false}, {u"FileVersion", true},
      {u"InternalName", false},     {u"LegalCopyright", false},  {u"LegalTrademarks", false},
      {u"OriginalFilename", false}, {u"ProductName", false},     {u"ProductVersion", true},
      {u"Comments", false},
  };
  for (const auto& [name, holds_version] : strings)
    write_string(out, name, holds_version ? version_string : u"");
  out.end_block(table);
  out.end_block(info);
}

void write_var_info(VersionWriter& out) {
  const std::size_t info = out.begin_block(u"VarFileInfo", 0, text_value);
  const std::size_t translation = out.begin_block(u"Translation", 4, binary_value);
  out.u16(language_russian);
  out.u16(code_page_cyrillic);
  out.end_block(translation);
  out.end_block(info);
}

std::vector<unsigned char> make_version_resource() {
  VersionWriter out;
  // 52 is the size in bytes of the thirteen 32-bit values write_fixed_info writes; a change there
  // has to be matched here.
  const std::size_t root = out.begin_block(u"VS_VERSION_INFO", 52, binary_value);
  write_fixed_info(out);
  write_string_info(out);
  write_var_info(out);
  out.end_block(root);
  return std::move(out).take();
}

}  // namespace

std::span<const unsigned char> version_resource() {
  // Static so that the bytes behind the returned span outlive the call.
  static const std::vector<unsigned char> resource = make_version_resource();
  return resource;
}

}  // namespace twirlix_package
