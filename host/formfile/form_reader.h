// Reading a text form file (syntax: host/form_text.h; values: host/property_literal.h).
//
// The whole file is checked before anything is made: every class must be registered
// (host/class_registry.h) and able to be made, every property must be published by its class,
// every value must suit its property's kind, and component names must be unique on the form.
// A fault raises EReadError with its line. Then the form is named and its stored properties
// (Left, Top, Width, Height) are assigned; only then is each component made, in file order,
// by its class's virtual constructor with the form as its owner (nested objects too), named
// and given its stored values.
//
// Stored values go through the published setters in the order of the class's property table,
// whatever their order in the file. A setter that refuses a value reports it its own way (a
// message box) and loading goes on. A constructor or setter that raises ends the loading with
// an EReadError for that line; a form made by read_form then goes with what it holds, a form
// given to be filled keeps what was made up to there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "host/api.h"
#include "host/objects/TForm.h"
#include "host/objects/filer_error.h"

namespace host {

// Makes the form of the stored class (TForm or a registered class derived from it).
TWIRLIX_HOST_API std::unique_ptr<TForm> read_form(std::string_view text);
// Fills a form that exists; the stored class must be the form's class or one of its ancestors.
TWIRLIX_HOST_API void read_form(std::string_view text, TForm& form);

// The same from a file (at most max_form_file_bytes long).
constexpr std::uintmax_t max_form_file_bytes = 16 << 20;
TWIRLIX_HOST_API std::unique_ptr<TForm> load_form_file(const std::filesystem::path& path);
TWIRLIX_HOST_API void load_form_file(const std::filesystem::path& path, TForm& form);

}  // namespace host
