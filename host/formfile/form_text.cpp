#include "host/formfile/form_text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "host/objects/filer_error.h"
#include "host/objects/identifier.h"

namespace host {
namespace {

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Splits off the first word (up to a blank or, for a name, a colon).
std::string_view take_word(std::string_view& s, std::string_view stops) {
  const auto end = std::min(s.find_first_of(stops), s.size());
  const std::string_view word = s.substr(0, end);
  // The stop character stays at the front of s once blanks are trimmed, so the caller can tell
  // what ended the word: "Name : Class" leaves ": Class".
  s = trim(s.substr(end));
  return word;
}

class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
  }

  // The next line that is not blank, trimmed; none at the end of the text.
  std::optional<std::string_view> next() {
    while (pos_ < text_.size()) {
      const auto end = std::min(text_.find('\n', pos_), text_.size());
      std::string_view line = text_.substr(pos_, end - pos_);
      // Ends up one past the size when the last line has no newline; the loop test takes that as
      // the end.
      pos_ = end + 1;
      // Blank lines count too, so that the numbers in errors match the file.
      ++number_;
      // Has to come before the trim, which strips only blanks and tabs and would stop at the
      // carriage return.
      if (line.ends_with('\r')) line.remove_suffix(1);
      line = trim(line);
      if (!line.empty()) return line;
    }
    return std::nullopt;
  }
  int number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int number_ = 0;
};

bool is_keyword(std::string_view word, std::string_view keyword) {
  return same_identifier(word, keyword);
}

// "object Name: Class" or "object Class"; the caller has read the keyword.
StoredObject parse_object_header(std::string_view rest, int line) {
  StoredObject object;
  object.line = line;
  std::string_view first = take_word(rest, " \t:");
  if (!rest.empty() && rest.front() == ':') {
    rest = trim(rest.substr(1));
    object.name = std::string(first);
    first = take_word(rest, " \t");
    if (!is_identifier(object.name))
      throw EReadError(line, "'" + object.name + "' is not a valid component name");
  }
  object.class_name = std::string(first);
  if (!is_identifier(object.class_name))
    throw EReadError(line, "expected a class name after 'object'");
  if (!rest.empty()) throw EReadError(line, "unexpected text after the class name");
  return object;
}

// The names stored so far in one object, each with its line, for the duplicate test.
using StoredNames = std::unordered_map<std::string, int>;

void add_property(StoredObject& object, StoredNames& names, std::string_view line_text, int line) {
  // Split at the first '=', so later ones belong to the value: A = 'x=y' has the literal 'x=y'.
  const auto equals = line_text.find('=');
  if (equals == std::string_view::npos)
    throw EReadError(line, "expected 'object', 'end' or 'Property = value'");
  const std::string name(trim(line_text.substr(0, equals)));
  const std::string literal(trim(line_text.substr(equals + 1)));
  if (!is_identifier(name)) throw EReadError(line, "'" + name + "' is not a property name");
  if (literal.empty()) throw EReadError(line, "property " + name + " has no value");
  // try_emplace leaves a known entry alone, so known->second is still the line where the name was
  // first stored.
  const auto [known, added] = names.try_emplace(identifier_key(name), line);
  if (!added)
    throw EReadError(line, "property " + name + " is stored twice (first on line " +
                               std::to_string(known->second) + ")");
  object.properties.push_back(StoredProperty{name, literal, line});
}

// Reads the body of an object up to and including its "end".
void parse_body(Lines& lines, StoredObject& object, int depth) {
  StoredNames names;
  while (const auto line = lines.next()) {
    std::string_view rest = *line;
    const std::string_view word = take_word(rest, " \t:=");
    // Only a bare 'end' closes the object. "end = 1" has text left over and goes on to
    // add_property as a property named end; the '=' test below does the same for object.
    if (is_keyword(word, "end") && rest.empty()) return;
    if (is_keyword(word, "object") && !rest.starts_with('=')) {
      // The root is at depth 0, so the deepest object allowed is at max_form_depth - 1. The limit
      // bounds this recursion and that of the form reader's plan_components.
      if (depth + 1 >= max_form_depth)
        throw EReadError(lines.number(),
                         "objects nest more than " + std::to_string(max_form_depth) + " deep");
      StoredObject child = parse_object_header(rest, lines.number());
      parse_body(lines, child, depth + 1);
      object.children.push_back(std::move(child));
      continue;
    }
    add_property(object, names, *line, lines.number());
  }
  throw EReadError(lines.number(), "the file ends inside object " +
                                       (object.name.empty() ? object.class_name : object.name) +
                                       " (line " + std::to_string(object.line) +
                                       "): 'end' missing");
}

}  // namespace

StoredObject parse_form_text(std::string_view text) {
  Lines lines(text);
  const auto first = lines.next();
  if (!first) throw EReadError(0, "the form file holds no object");
  std::string_view rest = *first;
  if (!is_keyword(take_word(rest, " \t"), "object"))
    throw EReadError(lines.number(), "a form file starts with 'object'");
  StoredObject root = parse_object_header(rest, lines.number());
  parse_body(lines, root, 0);
  // next skips blank lines, so those may still follow the root's 'end'.
  if (lines.next()) throw EReadError(lines.number(), "text after the form's final 'end'");
  return root;
}

}  // namespace host
