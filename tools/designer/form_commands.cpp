// new-form and read-form: a form with a component, written to a form file through the host's
// form-file writer and read back through its reader, which assigns every stored value through the
// component's published setters.

#include <ostream>
#include <string>
#include <vector>

#include "host/dialogs/message_dlg_recorder.h"
#include "host/formfile/form_reader.h"
#include "host/formfile/form_writer.h"
#include "host/formfile/property_literal.h"
#include "host/objects/TForm.h"
#include "host/objects/class_registry.h"
#include "host/objects/published_property.h"
#include "host/text/cp1251.h"
#include "tools/common/command_line/refusals.h"
#include "tools/common/replacing_file.h"
#include "tools/common/tool_error.h"
#include "tools/designer/commands.h"
#include "tools/designer/report.h"

namespace tools::designer {
namespace {

constexpr int most_coordinate = 1 << 20;

struct Assignment {
  std::string property;
  std::string value;
};

Assignment split_assignment(const std::string& word) {
  const std::size_t equals = word.find('=');
  if (equals == std::string::npos || equals == 0)
    throw tools::common::usage_error("--set takes PROPERTY=VALUE, not \"" + word + "\"");
  return {word.substr(0, equals), word.substr(equals + 1)};
}

// A value as the user types it: a form-file literal, or for a text property plain UTF-8 text.
host::PropertyValue value_of(const host::PublishedProperty& property, const std::string& text) {
  const bool literal_text = !text.empty() && (text.front() == '\'' || text.front() == '#');
  if (property.kind == host::PropertyKind::String && !literal_text)
    return host::utf8_to_cp1251(text);
  try {
    return host::parse_literal(property.kind, text);
  } catch (const std::invalid_argument& error) {
    throw tools::common::usage_error("--set " + property.name + ": " + error.what());
  }
}

// Assigns through the published setter, as the object inspector would; a value the setter
// refuses shows the setter's own message and the property keeps its value.
void assign(host::TComponent& component, const Assignment& assignment) {
  const std::vector<host::PublishedProperty> properties =
      host::all_published(component.ClassType());
  const host::PublishedProperty* property = host::find_published(properties, assignment.property);
  if (property == nullptr)
    throw tools::common::usage_error("--set: " + component.ClassName() +
                                     " has no published property " + assignment.property);
  property->set(component, value_of(*property, assignment.value));
}

int coordinate(ArgumentList& words, std::string_view option, int fallback, int low) {
  const std::optional<std::string> text = words.take_value(option);
  return text ? parse_int(option, *text, low, most_coordinate) : fallback;
}

}  // namespace

void run_new_form(Session& session, ArgumentList& words, std::ostream& out) {
  const std::optional<std::string> output = words.take_value("--out");
  const std::string form_name = words.take_value("--name").value_or("Form1");
  const std::string class_name = words.take_value("--component").value_or("TTwirlix");
  const std::string component_name = words.take_value("--component-name").value_or("Twirlix1");
  const int left = coordinate(words, "--left", 0, -most_coordinate);
  const int top = coordinate(words, "--top", 0, -most_coordinate);
  const int width = coordinate(words, "--width", 640, 0);
  const int height = coordinate(words, "--height", 480, 0);
  std::vector<Assignment> assignments;
  for (const std::string& word : words.take_values("--set"))
    assignments.push_back(split_assignment(word));
  if (!words.take_rest().empty())
    throw tools::common::usage_error("new-form takes no positional words");
  if (!output) throw tools::common::usage_error("new-form: --out FILE is needed");
  session.ensure_packages();

  const host::TClass cls = host::find_class(class_name);
  if (cls == nullptr || cls->create == nullptr)
    throw tools::common::failure("no installed package offers a component class " + class_name);
  host::TForm form(nullptr);
  form.SetName(form_name);
  form.SetBounds(left, top, width, height);
  host::TComponent& component = cls->create(form);  // reads the form's size: bounds come first
  component.SetName(component_name);
  // A form file is what a designer's user ships: one with a value the component refused is not
  // written, and the run fails as twirlix does for the same value.
  tools::common::report_refused_values([&] {
    for (const Assignment& assignment : assignments) assign(component, assignment);
  });
  std::string text;
  try {
    text = host::write_form(form);
  } catch (const host::EFilerError& error) {
    throw tools::common::failure(error.what());
  }
  // Whole or not at all, and never through a FIFO or a link to nothing (replacing_file.h).
  tools::common::ReplacingFile file(*output);
  file.write(text.data(), text.size());
  file.commit();
  out << "wrote " << *output << ": " << form_name << " (TForm, " << width << " x " << height
      << ") with " << component_name << " (" << cls->name << ")\n";
}

void run_read_form(Session& session, ArgumentList& words, std::ostream& out) {
  const std::vector<std::string> files = words.take_rest();
  if (files.size() != 1) throw tools::common::usage_error("read-form: name one form file");
  session.ensure_packages();
  std::unique_ptr<host::TForm> form;
  std::vector<std::string> refusals;
  try {
    const host::MessageDlgRecorder messages;
    form = host::load_form_file(files.front());
    for (const host::MessageDlgCall& call : messages.calls()) refusals.push_back(call.message);
  } catch (const host::EFilerError& error) {
    throw tools::common::failure(files.front() + ": " + error.what());
  }
  // The form is shown as it loads, refused values and all: that is what read-form is for.
  for (const std::string& refusal : refusals) report(tools::common::refusal_lines(refusal));
  out << host::write_form(*form);
}

}  // namespace tools::designer
