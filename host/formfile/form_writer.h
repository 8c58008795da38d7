// Writing a text form file (syntax: host/form_text.h; values: host/property_literal.h): the
// form with every published property of its class, then each component the form owns, in the
// order they were made, with theirs; properties in table order, two spaces of indent per level.
// What read_form reads back is the same form. Components owned by the form's components are not
// written. A name that is not an identifier raises EWriteError (an empty name is written as an
// unnamed object).
#pragma once

#include <filesystem>
#include <string>

#include "host/api.h"
#include "host/objects/TForm.h"
#include "host/objects/filer_error.h"

namespace host {

TWIRLIX_HOST_API std::string write_form(const TForm& form);
// Raises EWriteError when the file cannot be written.
TWIRLIX_HOST_API void save_form_file(const std::filesystem::path& path, const TForm& form);

}  // namespace host
