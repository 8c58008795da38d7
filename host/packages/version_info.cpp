/*
 * Parses a version resource, a tree of nested blocks, into a VersionInfo. BlockReader::block
 * checks a block's bounds against its parent's and works out where its key, value and children
 * lie; the other readers rely on those offsets. read_version_info reads the root and its fixed
 * information first, then hands each known child to the reader for its kind. Malformed input
 * raises EVersionInfoError.
 */
#include "host/packages/version_info.h"

#include <algorithm>

#include "host/text/utf16.h"
#include "platform/machine/little_endian.h"

namespace host {
namespace {

constexpr std::uint32_t fixed_info_signature = 0xFEEF04BD;
constexpr std::size_t fixed_info_bytes = 52;
constexpr std::size_t block_header_bytes = 6;
constexpr std::uint16_t binary_value = 0;
constexpr std::uint16_t text_value = 1;

// Rounds up to a multiple of four: 38 becomes 40, and 40 stays 40.
std::size_t align4(std::size_t offset) {
  return (offset + 3) & ~std::size_t{3};
}

// One block of the tree: offsets into the resource, so that alignment is counted from its start.
struct Block {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::u16string key;
  std::uint16_t type = 0;
  std::size_t value_begin = 0;
  std::size_t value_end = 0;
  // Equals end when the block has no children.
  std::size_t children_begin = 0;
};

class BlockReader {
 public:
  // Keeps a view only, so the resource bytes must outlive the reader.
  explicit BlockReader(std::span<const unsigned char> resource) : bytes_(resource) {}

  // Neither this nor u32 checks bounds; callers first make sure that the bytes are there.
  std::uint16_t u16(std::size_t at) const { return platform::machine::load_le16(&bytes_[at]); }
  std::uint32_t u32(std::size_t at) const { return platform::machine::load_le32(&bytes_[at]); }

  // The block at `at`, which must lie within [at, limit).
  Block block(std::size_t at, std::size_t limit) const {
    // The caller keeps at <= limit; otherwise this unsigned subtraction would wrap to a huge
    // number and pass.
    if (limit - at < block_header_bytes)
      throw EVersionInfoError("version resource: a block is cut short at byte " +
                              std::to_string(at));
    const std::uint16_t length = u16(at);
    // The minimum also guarantees that children() moves forward with every block, so a zero length
    // cannot make it loop forever.
    if (length < block_header_bytes || length > limit - at)
      throw EVersionInfoError("version resource: the block at byte " + std::to_string(at) +
                              " claims " + std::to_string(length) + " bytes, " +
                              std::to_string(limit - at) + " remain");
    Block block;
    block.begin = at;
    block.end = at + length;
    const std::uint16_t value_length = u16(at + 2);
    block.type = u16(at + 4);
    if (block.type != binary_value && block.type != text_value)
      throw EVersionInfoError("version resource: unknown value type " + std::to_string(block.type));
    std::size_t pos = at + block_header_bytes;
    // Reads the key up to its zero terminator and leaves pos on it. The subtraction cannot wrap:
    // pos starts no later than end and advances only when two bytes were there.
    for (;; pos += 2) {
      if (block.end - pos < 2)
        throw EVersionInfoError("version resource: a key runs past its block");
      const auto unit = static_cast<char16_t>(u16(pos));
      if (unit == 0) break;
      block.key.push_back(unit);
    }
    // A text value's length counts 16-bit characters, a binary one's bytes.
    const std::size_t value_bytes =
        block.type == text_value ? std::size_t{value_length} * 2 : value_length;
    // For a root at 0 with the 15-character key VS_VERSION_INFO, the terminator is at 36, so the
    // value starts at align4(38) = 40; with 52 bytes of value it ends at 92, where the children
    // begin. The clamp to end covers a block that stops right after its key, without the padding.
    block.value_begin = std::min(align4(pos + 2), block.end);
    if (value_bytes > block.end - block.value_begin)
      throw EVersionInfoError("version resource: the value of \"" + utf16_to_utf8(block.key) +
                              "\" runs past its block");
    block.value_end = block.value_begin + value_bytes;
    block.children_begin = std::min(align4(block.value_end), block.end);
    return block;
  }

  std::vector<Block> children(const Block& parent) const {
    std::vector<Block> found;
    // Fewer bytes than a header are taken as trailing padding and end the list.
    for (std::size_t at = parent.children_begin; parent.end - at >= block_header_bytes;) {
      found.push_back(block(at, parent.end));
      // A block's length need not include the padding after it, so the next start is aligned, and
      // clamped to keep the loop's subtraction from wrapping.
      at = std::min(align4(found.back().end), parent.end);
    }
    return found;
  }

  std::string text(const Block& block) const {
    return utf16le_to_utf8(bytes_.subspan(block.value_begin, block.value_end - block.value_begin));
  }

 private:
  std::span<const unsigned char> bytes_;
};

// Each 32-bit half holds two numbers, the high word first: 0x00070000 and 0x00040453 give 7, 0, 4,
// 1107.
std::array<std::uint16_t, 4> version_of(std::uint32_t most, std::uint32_t least) {
  return {static_cast<std::uint16_t>(most >> 16), static_cast<std::uint16_t>(most & 0xFFFF),
          static_cast<std::uint16_t>(least >> 16), static_cast<std::uint16_t>(least & 0xFFFF)};
}

void read_fixed_info(const BlockReader& reader, const Block& root, VersionInfo& info) {
  // The exact size is checked before any field is read, which makes every fixed offset below safe
  // to load.
  if (root.value_end - root.value_begin != fixed_info_bytes)
    throw EVersionInfoError("version resource: the fixed file information is " +
                            std::to_string(root.value_end - root.value_begin) + " bytes, not 52");
  const std::size_t at = root.value_begin;
  if (reader.u32(at) != fixed_info_signature)
    throw EVersionInfoError("version resource: the fixed file information lacks its signature");
  info.file_version = version_of(reader.u32(at + 8), reader.u32(at + 12));
  info.product_version = version_of(reader.u32(at + 16), reader.u32(at + 20));
  // The flags mask at offset 24 is skipped, so these flags are stored unmasked.
  info.file_flags = reader.u32(at + 28);
  info.file_os = reader.u32(at + 32);
  info.file_type = reader.u32(at + 36);
}

// Flattens two levels, tables and their strings, into one list. Each entry carries its table's
// key, since the same name may occur in several tables.
void read_string_tables(const BlockReader& reader, const Block& string_info, VersionInfo& info) {
  for (const Block& table : reader.children(string_info)) {
    const std::string table_key = utf16_to_utf8(table.key);
    for (const Block& entry : reader.children(table))
      info.strings.push_back({table_key, utf16_to_utf8(entry.key), reader.text(entry)});
  }
}

void read_translations(const BlockReader& reader, const Block& var_info, VersionInfo& info) {
  for (const Block& var : reader.children(var_info)) {
    if (var.key != u"Translation") continue;
    // Takes four bytes at a time as a pair of 16-bit numbers; a remainder shorter than that is
    // ignored.
    for (std::size_t at = var.value_begin; var.value_end - at >= 4; at += 4)
      info.translations.push_back({reader.u16(at), reader.u16(at + 2)});
  }
}

}  // namespace

// Matches case exactly and returns the first hit in resource order, whichever table it came from.
// The pointer refers into strings and lasts only until that vector changes.
const std::string* VersionInfo::find_string(std::string_view name) const {
  for (const VersionString& entry : strings)
    if (entry.name == name) return &entry.value;
  return nullptr;
}

VersionInfo read_version_info(std::span<const unsigned char> resource) {
  const BlockReader reader(resource);
  // An empty resource fails here, as a block cut short at byte 0.
  const Block root = reader.block(0, resource.size());
  if (root.key != u"VS_VERSION_INFO")
    throw EVersionInfoError("version resource: the root block is \"" + utf16_to_utf8(root.key) +
                            "\", not \"VS_VERSION_INFO\"");
  VersionInfo info;
  read_fixed_info(reader, root, info);
  // Children with other keys are skipped, but their bounds are still checked, because children()
  // parses the whole list before the loop starts.
  for (const Block& child : reader.children(root)) {
    if (child.key == u"StringFileInfo") read_string_tables(reader, child, info);
    if (child.key == u"VarFileInfo") read_translations(reader, child, info);
  }
  return info;
}

std::string version_text(const std::array<std::uint16_t, 4>& version) {
  return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." +
         std::to_string(version[2]) + "." + std::to_string(version[3]);
}

}  // namespace host
