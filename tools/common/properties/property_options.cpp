/*
 * Turns the component's property table into command-line options, reads their texts into typed
 * values and hands those to the property setters. Rules, names, help, parsing and assignment all
 * walk the table through published(), so they agree on spelling and order. Reading and assigning
 * are separate steps: read_property_options only gathers what was given, and assign_properties
 * applies it to a component later. --turns stands outside the table and is worked out last,
 * because the frame counts it needs depend on the form's size and on width properties already set.
 */
#include "tools/common/properties/property_options.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "component/TTwirlix.h"
#include "tools/common/command_line/component_text.h"
#include "tools/common/command_line/counted.h"
#include "tools/common/command_line/refusals.h"
#include "tools/common/properties/frame_counts.h"
#include "tools/common/tool_error.h"

namespace tools::common {
namespace {

// Bounds are held in 64 bits because 4294967295, the top of the unsigned kind, does not fit a
// signed 32-bit integer.
constexpr std::int64_t kInt32Low = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32High = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kUint32High = std::numeric_limits<std::uint32_t>::max();
// The refusal message in turns() spells this limit out as 1000, so the two must change together.
constexpr double kMostTurns = 1000;

// What the help says of each property beyond its option: the word for its value and what it
// does, one line each.
struct PropertyHelp {
  // Must match the name in the property table exactly, since help_of compares the two as they
  // stand.
  std::string_view property;
  std::string_view value;
  std::string_view words;
};

// The order here has no effect, as the help follows the property table. A property without an
// entry still gets its option and a help line, with its kind's name for the value and no words.
constexpr PropertyHelp kPropertyHelp[] = {
    {"WdminCreate", "N",
     "width of the first opening frame, 0 to 65535 (default: the form's width)"},
    {"DobwdCreate", "N", "width added per opening frame, 32-bit signed, not 0 (default 1)"},
    {"DobygCreate", "A", "radians turned per opening frame, not 0 (default 0.1)"},
    {"DobsleepCreate", "MS", "pause after each opening frame, 0 to 4294967295 (default 0)"},
    {"WdminClose", "N",
     "the closing effect stops at this width, 0 to 65535 (default: the form's width)"},
    {"DobwdClose", "N", "width taken per closing frame, not 0 (default 1)"},
    {"DobygClose", "A", "radians turned back per closing frame, not 0 (default 0.1)"},
    {"DobsleepClose", "MS", "pause after each drawn closing frame (default 0)"},
    {"FileNamerastr", "F", "name of the raster file in the store (default Rastr.rrr)"},
    {"FileNamesize", "F", "name of the size file in the store (default Size.sss)"},
};

// The options' words start in this column.
constexpr std::size_t kHelpColumn = 23;

// Built on the first call and kept for the rest of the run, so callers may hold references into
// it.
const std::vector<host::PublishedProperty>& published() {
  static const std::vector<host::PublishedProperty> table =
      host::all_published(TTwirlix::StaticClass());
  return table;
}

const PropertyHelp* help_of(std::string_view property) {
  for (const PropertyHelp& help : kPropertyHelp) {
    if (help.property == property) return &help;
  }
  return nullptr;
}

std::string help_line(std::string option, std::string_view words) {
  // Pads but never cuts: "  --wdmin-create N" is 18 characters and grows to 23, while an option of
  // 23 or more gets a single space before its words.
  option.resize(std::max(kHelpColumn, option.size() + 1), ' ');
  return option + std::string(words) + "\n";
}

// The text of the property's option as a value of its kind, in the kind's whole range.
std::optional<host::PropertyValue> value_of(const ParsedArguments& arguments,
                                            const host::PublishedProperty& property) {
  const std::string name = option_name(property.name);
  const std::optional<std::string> text = arguments.value(name);
  if (!text) return std::nullopt;
  const std::string option = "--" + name;
  // Each range passed is the kind's own, so the narrowing casts lose nothing. Narrower rules are
  // left to the setters: a DobwdCreate of 0 passes here.
  switch (property.kind) {
    case host::PropertyKind::UInt16:
      return static_cast<std::uint16_t>(parse_integer(*text, option, 0, 65535));
    case host::PropertyKind::Int32:
      return static_cast<std::int32_t>(parse_integer(*text, option, kInt32Low, kInt32High));
    case host::PropertyKind::UInt32:
      return static_cast<std::uint32_t>(parse_integer(*text, option, 0, kUint32High));
    case host::PropertyKind::Double:
      return parse_real(*text, option);
    case host::PropertyKind::String:
      return to_component_text(*text, option);
  }
  // Reached only by a kind without a case above; its option then counts as not given.
  return std::nullopt;
}

std::optional<double> real(const ParsedArguments& arguments, const std::string& name) {
  const std::optional<std::string> text = arguments.value(name);
  if (!text) return std::nullopt;
  return parse_real(*text, "--" + name);
}

// A number of turns, whole or not, either way round; not 0, and few enough that a turn per frame
// stays a turn and not noise.
std::optional<double> turns(const ParsedArguments& arguments, const PropertyValues& values) {
  const std::optional<double> count = real(arguments, "turns");
  if (!count) return std::nullopt;
  // The negated comparison also refuses NaN, for which every ordered comparison is false.
  if (!(std::fabs(*count) <= kMostTurns) || *count == 0) {
    throw usage_error("--turns: '" + *arguments.value("turns") +
                      "' is not a number of turns from -1000 to 1000 other than 0");
  }
  // Relies on values.given being filled already. --dobyg-close may stand beside --turns and then
  // keeps its own value.
  if (values.given.contains("DobygCreate")) {
    throw usage_error("--turns sets DobygCreate; give it or --dobyg-create, not both");
  }
  return count;
}

// Sets the turns per frame that --turns asks for, once the width properties hold their values.
void assign_turns(TTwirlix& twirlix, const PropertyValues& values) {
  const FrameCount opening = opening_frames(twirlix);
  // turn_per_frame divides by the frames less one, so a single frame would divide by zero.
  if (opening.drawn < 2) {
    // Empty when exactly one frame is drawn, hence the other wording for that case.
    const std::string why = why_no_opening_frame(twirlix);
    throw usage_error("--turns: the opening of this form draws " + counted(opening.drawn, "frame") +
                      (why.empty() ? ", too few to turn" : ": " + why));
  }
  const FrameCount closing = closing_frames(twirlix);
  report_refused_values([&] {
    // For example, 2 turns over 5 drawn frames give 2π·2/4 = π per frame, so the frames stand at
    // 0, π, 2π, 3π and 4π.
    twirlix.SetDobygCreate(turn_per_frame(*values.turns, opening.drawn));
    // The closing has its own frame count and so its own angle. With fewer than two drawn frames,
    // DobygClose stays as it is and nothing is refused.
    if (!values.given.contains("DobygClose") && closing.drawn >= 2)
      twirlix.SetDobygClose(turn_per_frame(*values.turns, closing.drawn));
  });
}

}  // namespace

std::string option_name(std::string_view property) {
  std::string name;
  for (const char c : property) {
    if (c >= 'A' && c <= 'Z') {
      // The name is empty only before the first letter, so "DobwdCreate" gives "dobwd-create",
      // with no leading hyphen.
      if (!name.empty()) name += '-';
      name += static_cast<char>(c - 'A' + 'a');
    } else {
      name += c;
    }
  }
  return name;
}

std::vector<OptionRule> property_option_rules() {
  std::vector<OptionRule> rules;
  for (const host::PublishedProperty& property : published()) {
    rules.push_back({option_name(property.name)});
  }
  rules.push_back({"turns"});
  return rules;
}

std::vector<std::string> property_option_names() {
  std::vector<std::string> names;
  // Built from the rules, so the completion cannot drift from what is parsed.
  for (const OptionRule& rule : property_option_rules()) names.push_back("--" + rule.name);
  return names;
}

PropertyValues read_property_options(const ParsedArguments& arguments) {
  PropertyValues values;
  for (const host::PublishedProperty& property : published()) {
    // A property not given gets no entry, and assign_properties then leaves the component's own
    // value alone.
    if (std::optional<host::PropertyValue> value = value_of(arguments, property)) {
      values.given.emplace(property.name, std::move(*value));
    }
  }
  // Must follow the loop, since turns() looks for DobygCreate among the values read.
  values.turns = turns(arguments, values);
  return values;
}

std::string property_options_help() {
  std::string text = R"(The component's properties, assigned through its setters in this order (the
order of its property table, as a form file assigns them):
)";
  for (const host::PublishedProperty& property : published()) {
    const PropertyHelp* help = help_of(property.name);
    const std::string option =
        "  --" + option_name(property.name) + " " +
        std::string(help != nullptr ? help->value : host::kind_name(property.kind));
    text += help_line(option, help != nullptr ? help->words : "");
  }
  return text +
         R"(  --turns N            sets --dobyg-create so that the opening makes N turns for this form
                       (a whole or a part turn, negative the other way round): 2πN over the
                       opening's frames less one, so that its last frame stands upright; and
                       --dobyg-close likewise for the closing, unless it is given. The frames
                       are counted for the form's size and the width options; an opening of
                       fewer than two frames is refused. Not with --dobyg-create.
A value the component refuses is reported with its own message, then in English.
)";
}

void assign_properties(TTwirlix& twirlix, const PropertyValues& values) {
  report_refused_values([&] {
    // Walks the table and not the map, which is sorted by name and would put DobwdClose before
    // WdminCreate whatever the table says.
    for (const host::PublishedProperty& property : published()) {
      const auto given = values.given.find(property.name);
      if (given != values.given.end()) property.set(twirlix, given->second);
    }
  });
  // Comes after the refusals are reported, so frames are not counted from widths of which some
  // were refused.
  if (values.turns) assign_turns(twirlix, values);
}

}  // namespace tools::common
