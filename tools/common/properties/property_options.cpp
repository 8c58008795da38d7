/*
 * Turns command-line text into optional property values and applies those present to a component.
 * Reading and assigning are separate steps: the first checks number ranges and converts text
 * without needing a component, the second runs the setters, which may refuse a value. A number of
 * turns is handled last in both, since reading it needs to know whether an angle was given, and
 * applying it needs frame counts taken from the component after its widths are set.
 */
#include "tools/common/properties/property_options.h"

#include <cmath>
#include <limits>

#include "component/TTwirlix.h"
#include "tools/common/command_line/component_text.h"
#include "tools/common/command_line/counted.h"
#include "tools/common/command_line/refusals.h"
#include "tools/common/properties/frame_counts.h"
#include "tools/common/tool_error.h"

namespace tools::common {
namespace {

// Limits are kept in 64 bits so that one parser can serve signed and unsigned 32-bit options
// alike.
constexpr std::int64_t kInt32Low = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32High = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kUint32High = std::numeric_limits<std::uint32_t>::max();
// The message in turns() spells this limit out as 1000, so the two have to change together.
constexpr double kMostTurns = 1000;

// The cast does not check anything itself, so low and high must lie within what T can hold. An
// option that was not given yields nullopt, which later means that its setter is not called.
template <class T>
std::optional<T> whole(const ParsedArguments& arguments, const std::string& name, std::int64_t low,
                       std::int64_t high) {
  const std::optional<std::string> text = arguments.value(name);
  if (!text) return std::nullopt;
  return static_cast<T>(parse_integer(*text, "--" + name, low, high));
}

// No range is applied here: turns() checks its own, and the angles are left for the setters to
// judge.
std::optional<double> real(const ParsedArguments& arguments, const std::string& name) {
  const std::optional<std::string> text = arguments.value(name);
  if (!text) return std::nullopt;
  return parse_real(*text, "--" + name);
}

// Converts while reading, so PropertyValues already holds text in the component's code page and a
// name that cannot be converted is reported under its option.
std::optional<std::string> text(const ParsedArguments& arguments, const std::string& name) {
  const std::optional<std::string> value = arguments.value(name);
  if (!value) return std::nullopt;
  return to_component_text(*value, "--" + name);
}

// A number of turns, whole or not, either way round; not 0, and few enough that a turn per frame
// stays a turn and not noise.
std::optional<double> turns(const ParsedArguments& arguments, const PropertyValues& values) {
  const std::optional<double> count = real(arguments, "turns");
  if (!count) return std::nullopt;
  // The comparison is negated so that a NaN, for which every ordered comparison is false, is
  // refused as well.
  if (!(std::fabs(*count) <= kMostTurns) || *count == 0) {
    throw usage_error("--turns: '" + *arguments.value("turns") +
                      "' is not a number of turns from -1000 to 1000 other than 0");
  }
  // Works only because the caller has already stored dobyg_create in values.
  if (values.dobyg_create) {
    throw usage_error("--turns sets DobygCreate; give it or --dobyg-create, not both");
  }
  return count;
}

// Sets the turns per frame that --turns asks for, once the width properties hold their values.
void assign_turns(TTwirlix& twirlix, const PropertyValues& values) {
  const FrameCount opening = opening_frames(twirlix);
  // The angle is divided by the frames less one, so a single frame would divide by zero. With 41
  // frames and 2 turns, each frame adds 4π / 40, about 0.314 radians.
  if (opening.drawn < 2) {
    const std::string why = why_no_opening_frame(twirlix);
    // The reason is empty when exactly one frame is drawn, since it explains only a count of zero;
    // the other wording covers that case.
    throw usage_error("--turns: the opening of this form draws " + counted(opening.drawn, "frame") +
                      (why.empty() ? ", too few to turn" : ": " + why));
  }
  const FrameCount closing = closing_frames(twirlix);
  report_refused_values([&] {
    twirlix.SetDobygCreate(turn_per_frame(*values.turns, opening.drawn));
    // An explicit closing angle wins. A closing of fewer than two drawn frames is no error, unlike
    // the opening: DobygClose just keeps its value. Drawn frames are counted, not tried ones, so
    // skipped frames take no share of the turn.
    if (!values.dobyg_close && closing.drawn >= 2)
      twirlix.SetDobygClose(turn_per_frame(*values.turns, closing.drawn));
  });
}

}  // namespace

// Names stand without their leading dashes and must match the strings looked up in
// read_property_options.
std::vector<OptionRule> property_option_rules() {
  return {{"wdmin-create"},   {"dobwd-create"},  {"dobyg-create"}, {"dobsleep-create"},
          {"wdmin-close"},    {"dobwd-close"},   {"dobyg-close"},  {"dobsleep-close"},
          {"file-namerastr"}, {"file-namesize"}, {"turns"}};
}

// Bounds follow the width of each property's type, so the casts in whole() lose nothing. Values
// that fit the type but that the component rejects, such as a zero width step, pass through here
// and are met by the setter.
PropertyValues read_property_options(const ParsedArguments& arguments) {
  PropertyValues values;
  values.wdmin_create = whole<std::uint16_t>(arguments, "wdmin-create", 0, 65535);
  values.dobwd_create = whole<std::int32_t>(arguments, "dobwd-create", kInt32Low, kInt32High);
  values.dobyg_create = real(arguments, "dobyg-create");
  values.dobsleep_create = whole<std::uint32_t>(arguments, "dobsleep-create", 0, kUint32High);
  values.wdmin_close = whole<std::uint16_t>(arguments, "wdmin-close", 0, 65535);
  values.dobwd_close = whole<std::int32_t>(arguments, "dobwd-close", kInt32Low, kInt32High);
  values.dobyg_close = real(arguments, "dobyg-close");
  values.dobsleep_close = whole<std::uint32_t>(arguments, "dobsleep-close", 0, kUint32High);
  values.file_namerastr = text(arguments, "file-namerastr");
  values.file_namesize = text(arguments, "file-namesize");
  // Read last because the conflict check looks at the values gathered so far.
  values.turns = turns(arguments, values);
  return values;
}

std::string property_options_help() {
  return R"(The component's properties, assigned through its setters in this order (the
order of its property table, as a form file assigns them):
  --wdmin-create N     width of the first opening frame, 0 to 65535 (default: the form's width)
  --dobwd-create N     width added per opening frame, 32-bit signed, not 0 (default 1)
  --dobyg-create A     radians turned per opening frame, not 0 (default 0.1)
  --dobsleep-create MS pause after each opening frame, 0 to 4294967295 (default 0)
  --wdmin-close N      the closing effect stops at this width, 0 to 65535 (default: the form's width)
  --dobwd-close N      width taken per closing frame, not 0 (default 1)
  --dobyg-close A      radians turned back per closing frame, not 0 (default 0.1)
  --dobsleep-close MS  pause after each drawn closing frame (default 0)
  --file-namerastr F   name of the raster file in the store (default Rastr.rrr)
  --file-namesize F    name of the size file in the store (default Size.sss)
  --turns N            sets --dobyg-create so that the opening makes N turns for this form
                       (a whole or a part turn, negative the other way round): 2πN over the
                       opening's frames less one, so that its last frame stands upright; and
                       --dobyg-close likewise for the closing, unless it is given. The frames
                       are counted for the form's size and the width options; an opening of
                       fewer than two frames is refused. Not with --dobyg-create.
A value the component refuses is reported with its own message, then in English.
)";
}

// Keep the setter order when adding a property, because a setter may check its value against those
// already assigned. Properties without a value are skipped, so the component keeps what it had,
// and frame counts for the turns then use those kept widths and steps.
void assign_properties(TTwirlix& twirlix, const PropertyValues& values) {
  report_refused_values([&] {
    if (values.wdmin_create) twirlix.SetWdminCreate(*values.wdmin_create);
    if (values.dobwd_create) twirlix.SetDobwdCreate(*values.dobwd_create);
    if (values.dobyg_create) twirlix.SetDobygCreate(*values.dobyg_create);
    if (values.dobsleep_create) twirlix.SetDobsleepCreate(*values.dobsleep_create);
    if (values.wdmin_close) twirlix.SetWdminClose(*values.wdmin_close);
    if (values.dobwd_close) twirlix.SetDobwdClose(*values.dobwd_close);
    if (values.dobyg_close) twirlix.SetDobygClose(*values.dobyg_close);
    if (values.dobsleep_close) twirlix.SetDobsleepClose(*values.dobsleep_close);
    if (values.file_namerastr) twirlix.SetFileNamerastr(*values.file_namerastr);
    if (values.file_namesize) twirlix.SetFileNamesize(*values.file_namesize);
  });
  // Stays after the block above, so that DobygCreate is computed from the widths the component
  // really holds, not from the requested ones.
  if (values.turns) assign_turns(twirlix, values);
}

}  // namespace tools::common
