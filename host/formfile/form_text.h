// The syntax of a text form file, without its meaning: a tree of stored objects, each with its
// name, class name, stored properties (in file order, each as its unparsed literal) and the
// objects inside it. Line numbers count from 1.
//
//   object Form1: TForm        an object; `object TForm` stores one without a name
//     Left = 10                a property: identifier = literal (the rest of the line)
//     object Twirlix1: TTwirlix
//       FileNamerastr = 'Rastr.rrr'
//     end
//   end
//
// UTF-8, an optional byte order mark, LF or CR LF line ends, blank lines anywhere; the keywords
// ignore ASCII case. Objects nest at most max_form_depth deep. Anything else raises EReadError
// with the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

constexpr int max_form_depth = 32;

struct StoredProperty {
  std::string name;
  std::string literal;
  int line = 0;
};

struct StoredObject {
  std::string name;  // may be empty
  std::string class_name;
  int line = 0;
  std::vector<StoredProperty> properties;
  std::vector<StoredObject> children;
};

StoredObject parse_form_text(std::string_view text);

}  // namespace host
