/*
 * Builds the top-level help from two fixed raw strings with the render entry between them. That
 * entry is put together at run time, because the animation formats it names come from
 * animation_names().
 */
#include "tools/twirlix/commands/entry_points.h"

#include <cstddef>

#include "tools/common/command_line/wrapped_text.h"
#include "tools/twirlix/output/animation.h"

namespace tools::twirlix {
namespace {

// The descriptions start in this column, and no line is wider than this.
constexpr std::size_t kDescriptionColumn = 13;
constexpr std::size_t kWidth = 88;

// The label is 13 characters long, equal to kDescriptionColumn, so the description lines up with
// the entries typed by hand in main_help.
std::string render_line() {
  return tools::common::wrapped(
      "  render     ",
      "play a form's whole life on the headless display and write an animated " +
          animation_names() + " and/or one PNG per frame",
      kDescriptionColumn, kWidth);
}

}  // namespace

// The second raw string starts directly with the play entry, so the line break before it has to
// come from render_line().
std::string main_help() {
  return R"(usage: twirlix COMMAND [options]
       twirlix COMMAND --help
       twirlix --version

See what the TTwirlix opening and closing effects will look like on your own form, and look
inside the raster and size files the component stores.

commands:
)" + render_line() +
         R"(  play       play a form's whole life on your X display, with a real window
  raster     info DIR | decode DIR --out PNG | encode PNG --out DIR
  schedule   open|close --size WxH: the frames an effect tries, one line each

`twirlix COMMAND --help` tells more. Exit status: 0 on success, 1 when a file or the store
cannot be used, 2 for a wrong command line or a property value the component refuses.

examples:
  twirlix render --size 320x240 --wdmin-create 8 --dobwd-create 8 --wdmin-close 8 \
      --dobwd-close 8 --turns 1 --out demo.gif --store store
  twirlix raster info store
  twirlix schedule open --size 320x240 --wdmin-create 8 --dobwd-create 8 --turns 1
)";
}

}  // namespace tools::twirlix
