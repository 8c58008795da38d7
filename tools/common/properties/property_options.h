// The component's ten published properties as command-line options, named after them
// (--wdmin-create, --dobwd-create, --dobyg-create, --dobsleep-create, the same four with -close,
// --file-namerastr, --file-namesize), and their assignment through the component's own setters.
//
// Values are assigned in the order of the component's property table, as loading a form file
// assigns them, so a value's check sees the values assigned before it. A value a setter refuses
// is reported with the component's own message (converted from Windows-1251 to UTF-8) and its
// English as a usage error (command_line/refusals.h). File names are taken as UTF-8 and handed to
// the component in Windows-1251, the code page its text is held in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/common/command_line/arguments.h"

class TTwirlix;

namespace tools::common {

struct PropertyValues {
  std::optional<std::uint16_t> wdmin_create;
  std::optional<std::int32_t> dobwd_create;
  std::optional<double> dobyg_create;
  std::optional<std::uint32_t> dobsleep_create;
  std::optional<std::uint16_t> wdmin_close;
  std::optional<std::int32_t> dobwd_close;
  std::optional<double> dobyg_close;
  std::optional<std::uint32_t> dobsleep_close;
  std::optional<std::string> file_namerastr;  // Windows-1251
  std::optional<std::string> file_namesize;
  // Not a property: --turns N, which sets DobygCreate after the others so that the opening of the
  // form makes N turns, and DobygClose likewise for the closing unless it is given.
  std::optional<double> turns;
};

std::vector<OptionRule> property_option_rules();
PropertyValues read_property_options(const ParsedArguments& arguments);

// The option help, one line per property.
std::string property_options_help();

// Assigns the values given through the setters. Throws ToolError (usage) with every message the
// component showed, each followed by its English; the component then holds the values it
// accepted. With `turns`, throws ToolError (usage) when the opening draws fewer than two frames.
void assign_properties(TTwirlix& twirlix, const PropertyValues& values);

}  // namespace tools::common
