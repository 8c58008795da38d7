/*
 * Chooses an animation's maker by comparing the file name's ending with the rows of kFormats,
 * which also supply the list of suffixes in the error text.
 */
#include "tools/twirlix/output/animation.h"

#include <array>
#include <cctype>

#include "tools/common/tool_error.h"
#include "tools/twirlix/output/gif_writer.h"
#include "tools/twirlix/output/webp_writer.h"

namespace tools::twirlix {
namespace {

constexpr std::array kFormats{
    AnimationFormat{".gif", make_gif_animation},
    AnimationFormat{".webp", make_webp_animation},
};

bool ends_in(const std::string& path, std::string_view suffix) {
  if (path.size() < suffix.size()) return false;
  const std::size_t start = path.size() - suffix.size();
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    // Only the path is lowered, so a suffix with a capital in the table would never match.
    // tolower() is undefined for negative values, which a plain char may hold for non-ASCII bytes,
    // hence the cast.
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(path[start + i])));
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

std::span<const AnimationFormat> animation_formats() {
  return kFormats;
}

const AnimationFormat& animation_format_for(const std::string& path) {
  for (const AnimationFormat& format : kFormats) {
    if (ends_in(path, format.suffix)) return format;
  }
  throw tools::common::usage_error("--out '" + path +
                                   "': the name says no animation format; it must end in " +
                                   animation_suffixes());
}

std::string animation_suffixes() {
  std::string text;
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    // The last separator is " or ", those before it commas: three rows would read "A, B or C".
    if (i > 0) text += i + 1 == kFormats.size() ? " or " : ", ";
    text += kFormats[i].suffix;
  }
  return text;
}

}  // namespace tools::twirlix
