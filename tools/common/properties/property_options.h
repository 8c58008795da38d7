// The component's published properties as command-line options, all taken from its property
// table: each option is named after its property (WdminCreate is --wdmin-create), reads a value
// of its kind and is assigned through the property's setter; only the words of its help line are
// the tools' own (property_help in property_options.cpp).
//
// Values are assigned in the order of the component's property table, as loading a form file
// assigns them, so a value's check sees the values assigned before it. A value a setter refuses
// is reported with the component's own message (converted from Windows-1251 to UTF-8) and its
// English as a usage error (command_line/refusals.h). File names are taken as UTF-8 and handed to
// the component in Windows-1251, the code page its text is held in.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/objects/published_property.h"
#include "tools/common/command_line/arguments.h"

class TTwirlix;

namespace tools::common {

struct PropertyValues {
  // The properties given, by their names in the table ("WdminCreate"), each as the component
  // holds it (text in Windows-1251).
  std::map<std::string, host::PropertyValue, std::less<>> given;
  // Not a property: --turns N, which sets DobygCreate after the others so that the opening of the
  // form makes N turns, and DobygClose likewise for the closing unless it is given.
  std::optional<double> turns;
};

// "WdminCreate" is "wdmin-create": lower case, a hyphen before each capital but the first.
std::string option_name(std::string_view property);

// One rule per property, in the table's order, then --turns.
std::vector<OptionRule> property_option_rules();
PropertyValues read_property_options(const ParsedArguments& arguments);

// The option help, one line per property.
std::string property_options_help();
// The properties' options, each with its dashes, in the table's order, then --turns: for the
// bash completion.
std::vector<std::string> property_option_names();

// Assigns the values given through the setters. Throws ToolError (usage) with every message the
// component showed, each followed by its English; the component then holds the values it
// accepted. With `turns`, throws ToolError (usage) when the opening draws fewer than two frames.
void assign_properties(TTwirlix& twirlix, const PropertyValues& values);

}  // namespace tools::common
