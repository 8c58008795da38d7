/*
 * Turns a form into text in memory and then puts that text in a file. The recursion is two levels
 * deep: the form, then its direct components, which are written without their own. save_form_file
 * builds the whole text before it opens the file, so a bad component name raises while an existing
 * file is still untouched.
 */
#include "host/formfile/form_writer.h"

#include <fstream>

#include "host/objects/identifier.h"
#include "host/formfile/property_literal.h"
#include "host/objects/published_property.h"

namespace host {
namespace {

void write_object(std::string& out, const TComponent& component, int depth, bool with_components) {
  const std::string indent(2 * static_cast<std::size_t>(depth), ' ');
  const std::string& name = component.Name();
  if (!name.empty() && !is_identifier(name))
    throw EWriteError("'" + name + "' is not a valid component name");
  out += indent + "object " + (name.empty() ? "" : name + ": ") + component.ClassName() + "\n";
  for (const PublishedProperty& property : all_published(component.ClassType()))
    out += indent + "  " + property.name + " = " + format_literal(property.get(component)) + "\n";
  if (with_components)
    for (int i = 0; i < component.ComponentCount(); ++i)
      write_object(out, *component.Components(i), depth + 1, false);
  out += indent + "end\n";
}

}  // namespace

std::string write_form(const TForm& form) {
  std::string out;
  write_object(out, form, 0, true);
  return out;
}

void save_form_file(const std::filesystem::path& path, const TForm& form) {
  const std::string text = write_form(form);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw EWriteError("cannot create form file " + path.string());
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes what the stream still buffers, so a full disk may show up only here; the test
  // below covers write and close together.
  file.close();
  if (!file) throw EWriteError("cannot write form file " + path.string());
}

}  // namespace host
