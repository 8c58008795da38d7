// Animation: where `twirlix render --out` puts the screens it takes, frame by frame, to write
// them at the end: an animated GIF (gif_writer.h) or a lossless animated WebP (webp_writer.h).
// The file name's suffix chooses the format, from the one table of formats in animation.cpp; a
// new format is one file with its Animation and its maker, and one row there: `twirlix render`'s
// usage, help and refusals, `twirlix --help` and the tests are built from the rows.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/surface.h"

namespace tools::twirlix {

class Animation {
 public:
  virtual ~Animation() = default;

  // `screen` must have the animation's size; `delay` is in hundredths of a second. `changed` is
  // the smallest rectangle holding every pixel in which `screen` differs from the screen of the
  // frame before (ignored for the first frame), nothing when it does not differ: then the frame
  // only lengthens the one before. The caller knows it already (it keeps the screen up to date in
  // place), so no animation needs a copy of the last screen to find it.
  virtual void add_frame(const platform::Surface& screen, std::optional<platform::Rect> changed,
                         int delay) = 0;
  // Adds to the last frame's delay: a frame is given before the pause after it is known.
  virtual void lengthen_last(int delay) = 0;

  // Gives the number of images written. Throws ToolError when the file cannot be written; a
  // partly written file is removed.
  virtual int write(const std::string& path) const = 0;
};

// Makes the animation of a `width` x `height` screen that write() will put at `path`. Throws
// ToolError when it cannot be made (a size the format cannot hold, no temporary file).
using MakeAnimation = std::unique_ptr<Animation> (*)(const std::string& path, int width,
                                                     int height);

struct AnimationFormat {
  std::string_view suffix;  // lower case, with its dot; a file name matches it in any case
  std::string_view word;    // the value of --out in the usage and help: "GIF"
  std::string_view name;    // the format in a sentence: "an animated GIF or WebP"
  // What --out WORD writes, the words of one paragraph, wrapped where the help is printed.
  std::string_view help;
  // How a file of the format begins, '?' for any byte: the tests check what the maker wrote.
  std::string_view signature;
  MakeAnimation make;
};

// Every format --out writes, in the order the help names them.
std::span<const AnimationFormat> animation_formats();

// The format whose suffix `path` ends in. Throws a usage ToolError naming the suffixes there are
// for any other name, so that nothing is written in a format the name does not say.
const AnimationFormat& animation_format_for(const std::string& path);

// ".gif or .webp"
std::string animation_suffixes();

// The formats' words for the usage: "GIF|WEBP".
std::string animation_words();
// "GIF or WebP"
std::string animation_names();
// --out's lines of the help, one paragraph per format, then how the name chooses it.
std::string animation_options_help();

}  // namespace tools::twirlix
