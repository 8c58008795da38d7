// The designer's commands. Each takes the words after its name (its options and positional
// words), works on the session's installed packages, writes its results on `out`, and throws
// DesignerError for anything the user got wrong; main() reports it.
#pragma once

#include <iosfwd>
#include <string_view>

#include "tools/designer/argument_list.h"
#include "tools/designer/session.h"

namespace tools::designer {

struct Command {
  std::string_view name;
  std::string_view summary;
  std::string_view usage;  // what `designer NAME --help` prints
  void (*run)(Session& session, ArgumentList& words, std::ostream& out);
};

void run_install(Session& session, ArgumentList& words, std::ostream& out);
void run_list(Session& session, ArgumentList& words, std::ostream& out);
void run_palette(Session& session, ArgumentList& words, std::ostream& out);
void run_bitmap(Session& session, ArgumentList& words, std::ostream& out);
void run_new_form(Session& session, ArgumentList& words, std::ostream& out);
void run_read_form(Session& session, ArgumentList& words, std::ostream& out);

}  // namespace tools::designer
