#include "tools/play_windows/options.h"

#include <cstdint>

#include "tools/common/tool_error.h"

namespace tools::play_windows {
namespace {

// The largest form side this program shows.
constexpr int kLargestSide = 4096;

// What plays when the command line sets nothing: small frames from a narrow start, a visible
// turn and a short pause after each frame.
tools::common::PropertyValues default_properties() {
  tools::common::PropertyValues values;
  values.given = {{"WdminCreate", std::uint16_t{16}},
                  {"DobwdCreate", std::int32_t{6}},
                  {"DobygCreate", 0.12},
                  {"DobsleepCreate", std::uint32_t{10}},
                  {"WdminClose", std::uint16_t{16}},
                  {"DobwdClose", std::int32_t{6}},
                  {"DobygClose", 0.12},
                  {"DobsleepClose", std::uint32_t{10}}};
  return values;
}

// The values given, each over its default; all of them are then assigned together, in the
// order of the property table, so that a default never stands in the way of a value given.
tools::common::PropertyValues over_defaults(const tools::common::PropertyValues& given) {
  tools::common::PropertyValues values = default_properties();
  for (const auto& [property, value] : given.given) values.given.insert_or_assign(property, value);
  values.turns = given.turns;
  // --turns sets the turns per frame itself (and the closing's, unless that one is given).
  if (given.turns) {
    values.given.erase("DobygCreate");
    if (!given.given.contains("DobygClose")) values.given.erase("DobygClose");
  }
  return values;
}

}  // namespace

std::string usage() {
  return R"(usage: twirlix-play [options]
       twirlix-play --version

Shows a form N times on the screen with a TTwirlix on it: the first showing at a size with no
stored picture stores it, every later one plays the opening and the closing effect. The stored
pair stays in the temporary directory, as an application leaves it. The options are those of
`twirlix play` that mean the same here.

  --size WxH        the form's size (default 400x300, at most 4096 a side)
  --at L,T          the form's top left corner on the screen (default 120,90)
  --showings N      how many times the form is shown, 1 to 100 (default 2)
  --shown-ms MS     how long each showing keeps the form shown, 0 to 60000 (default 1500)

)" + tools::common::property_options_help() +
         R"(Played by default, where the component's own values would show nothing: --wdmin-create 16
--dobwd-create 6 --dobyg-create 0.12 --dobsleep-create 10 and the same for the closing.

Exit status: 0 on success, 2 for a wrong command line or a value the component refuses.
)";
}

PlayOptions parse_options(const std::vector<std::string>& arguments) {
  std::vector<tools::common::OptionRule> rules{{"size"},     {"at"},          {"showings"},
                                               {"shown-ms"}, {"help", false}, {"version", false}};
  for (tools::common::OptionRule& rule : tools::common::property_option_rules())
    rules.push_back(std::move(rule));
  const tools::common::ParsedArguments parsed = tools::common::parse_arguments(arguments, rules);
  if (!parsed.positional().empty()) {
    throw tools::common::usage_error("twirlix-play takes no argument '" +
                                     parsed.positional().front() + "'");
  }
  PlayOptions options;
  options.help = parsed.has("help");
  options.version = parsed.has("version");
  if (auto text = parsed.value("size"))
    options.size = tools::common::parse_size(*text, "--size", kLargestSide);
  if (auto text = parsed.value("at")) options.at = tools::common::parse_position(*text, "--at");
  if (auto text = parsed.value("showings"))
    options.showings = static_cast<int>(tools::common::parse_integer(*text, "--showings", 1, 100));
  if (auto text = parsed.value("shown-ms"))
    options.shown_ms =
        static_cast<int>(tools::common::parse_integer(*text, "--shown-ms", 0, 60000));
  options.properties = over_defaults(tools::common::read_property_options(parsed));
  return options;
}

}  // namespace tools::play_windows
