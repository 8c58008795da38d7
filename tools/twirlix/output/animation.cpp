/*
 * Keeps one constant table of animation formats and answers from it which format a file name asks
 * for and how the usage, help and error texts word the choice. The lookup compares the end of the
 * name with each row's suffix, and the refusal for an unknown name lists the suffixes from the
 * same rows. Nothing here changes after start-up, so the functions can be called in any order.
 */
#include "tools/twirlix/output/animation.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "tools/common/command_line/wrapped_text.h"
#include "tools/common/tool_error.h"
#include "tools/twirlix/output/gif_writer.h"
#include "tools/twirlix/output/webp_writer.h"

namespace tools::twirlix {
namespace {

// The values are positional: the second is the usage's word, the third the name in a sentence. Row
// order is also the order of the help and the lists.
constexpr std::array kFormats{
    AnimationFormat{".gif", "GIF", "GIF",
                    "an animated GIF of the second showing: the desktop, the opening frames, the "
                    "form, the closing frames and the screen after the end; each frame is shown "
                    "for the pause that followed it (at least 2/100 s)",
                    "GIF89a", make_gif_animation},
    AnimationFormat{".webp", "WEBP", "WebP",
                    "the same as a lossless animated WebP, when the name ends in .webp: every "
                    "frame exactly the screen's pixels, where the GIF has 256 colours",
                    "RIFF????WEBP", make_webp_animation},
};

// The option's words start in this column, and no line of the help is wider than this.
constexpr std::size_t kHelpColumn = 20;
constexpr std::size_t kHelpWidth = 94;

std::string joined(std::string_view AnimationFormat::*field, std::string_view between,
                   std::string_view before_last) {
  std::string text;
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    // The last separator differs: with two rows only `before_last` is used, giving ".gif or
    // .webp"; `between` first appears with a third row.
    if (i > 0) text += i + 1 == kFormats.size() ? before_last : between;
    text += kFormats[i].*field;
  }
  return text;
}

// Only `path` is lowered, so a suffix with a capital would never match. A path that is just ".gif"
// matches too.
bool ends_in(const std::string& path, std::string_view suffix) {
  if (path.size() < suffix.size()) return false;
  const std::size_t start = path.size() - suffix.size();
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    // tolower is undefined for negative values, which a plain char of a non-ASCII name can have.
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(path[start + i])));
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

std::span<const AnimationFormat> animation_formats() {
  return kFormats;
}

// The reference points into the static table, so it stays valid after the call.
const AnimationFormat& animation_format_for(const std::string& path) {
  for (const AnimationFormat& format : kFormats) {
    if (ends_in(path, format.suffix)) return format;
  }
  throw tools::common::usage_error("--out '" + path +
                                   "': the name says no animation format; it must end in " +
                                   animation_suffixes());
}

std::string animation_suffixes() {
  return joined(&AnimationFormat::suffix, ", ", " or ");
}

std::string animation_words() {
  return joined(&AnimationFormat::word, "|", "|");
}

std::string animation_names() {
  return joined(&AnimationFormat::name, ", ", " or ");
}

std::string animation_options_help() {
  std::string text;
  for (const AnimationFormat& format : kFormats) {
    std::string option = "  --out " + std::string(format.word);
    // Pads to the help column but keeps at least one space: "  --out GIF" grows from 11 characters
    // to 20, while a 12-letter word would give 21.
    option.resize(std::max(kHelpColumn, option.size() + 1), ' ');
    text += tools::common::wrapped(option, format.help, kHelpColumn, kHelpWidth);
  }
  return text + tools::common::wrapped(std::string(kHelpColumn, ' '),
                                       "(the name's suffix, in any case, gives the format: " +
                                           animation_suffixes() + "; any other name is refused)",
                                       kHelpColumn, kHelpWidth);
}

}  // namespace tools::twirlix
