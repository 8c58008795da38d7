/*
 * Builds or fills a form from form-file text in two passes. The first parses the text and turns
 * the root and each nested object into a PlannedObject, with its class looked up and its values
 * parsed; the second walks those plans, assigning the form and then making the components. Faults
 * found while planning are raised before the second pass, so they leave a given form untouched.
 * The plans point into the parsed StoredObject tree, which has to stay in place until the last
 * plan is used.
 */
#include "host/formfile/form_reader.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/formfile/form_text.h"
#include "host/formfile/property_literal.h"
#include "host/objects/class_registry.h"
#include "host/objects/identifier.h"
#include "host/objects/published_property.h"

namespace host {
namespace {

struct Assignment {
  std::size_t index;  // into the class's property table
  PropertyValue value;
  int line;
};

// One stored object, checked: its class and its values, in table order.
struct PlannedObject {
  const StoredObject* stored;
  TClass cls;
  std::vector<PublishedProperty> table;
  std::vector<Assignment> assignments;
};

PlannedObject plan_object(const StoredObject& stored, TClass cls) {
  PlannedObject plan{&stored, cls, all_published(cls), {}};
  // One slot for each published property puts the values in table order: with Left at 0 and Top at
  // 1, a file that stores Top first fills slots[1] before slots[0], yet Left is assigned first. A
  // slot left empty is a property the file does not store, and its setter is not called.
  std::vector<std::optional<Assignment>> slots(plan.table.size());
  for (const StoredProperty& property : stored.properties) {
    const PublishedProperty* published = find_published(plan.table, property.name);
    if (published == nullptr)
      throw EReadError(property.line, cls->name + " has no property " + property.name);
    // The pointer difference is the index only because published points into plan.table itself.
    // Unlike the pointer, the index stays right when the plan is copied or moved into the list.
    const auto index = static_cast<std::size_t>(published - plan.table.data());
    try {
      slots[index] =
          Assignment{index, parse_literal(published->kind, property.literal), property.line};
    } catch (const std::invalid_argument& e) {
      throw EReadError(property.line, "bad value for " + published->name + ": " + e.what());
    }
  }
  for (auto& slot : slots)
    if (slot) plan.assignments.push_back(std::move(*slot));
  return plan;
}

TClass form_class_to_make(const StoredObject& root) {
  const TClass cls = find_class(root.class_name);
  if (cls == nullptr) throw EReadError(root.line, "class " + root.class_name + " not found");
  if (!cls->inherits_from(TForm::StaticClass()))
    throw EReadError(root.line, root.class_name + " is not a form class");
  if (cls->construct == nullptr)
    throw EReadError(root.line, "a " + root.class_name + " cannot be made from a form file");
  return cls;
}

TClass form_class_to_fill(const StoredObject& root, const TForm& form) {
  // Walks from the form's own class up through its parents, so a file stored for an ancestor is
  // accepted. The form's class is returned, not the stored one, so the file may also store
  // properties that the derived class adds.
  for (TClass cls = form.ClassType(); cls != nullptr; cls = cls->parent)
    if (same_identifier(cls->name, root.class_name)) return form.ClassType();
  throw EReadError(root.line,
                   "the file stores a " + root.class_name + ", not a " + form.ClassName());
}

// Component names are unique on the form, among those it holds already and those the file
// stores; looked up by key, so a form of many components is checked in one pass.
class NameChecker {
 public:
  explicit NameChecker(const TComponent* existing) {
    if (existing == nullptr) return;
    for (int i = 0; i < existing->ComponentCount(); ++i)
      if (!existing->Components(i)->Name().empty())
        taken_.insert(identifier_key(existing->Components(i)->Name()));
  }
  void claim(const StoredObject& object) {
    if (object.name.empty()) return;
    // insert both tests and records the key, so two objects of the same name within the file clash
    // too.
    if (!taken_.insert(identifier_key(object.name)).second)
      throw EReadError(object.line, "a component named " + object.name + " already exists");
  }

 private:
  std::unordered_set<std::string> taken_;
};

// The components of the form, nested ones included, in file order.
void plan_components(const StoredObject& parent, NameChecker& names,
                     std::vector<PlannedObject>& plans) {
  for (const StoredObject& child : parent.children) {
    const TClass cls = find_class(child.class_name);
    if (cls == nullptr) throw EReadError(child.line, "class " + child.class_name + " not found");
    if (cls->create == nullptr)
      throw EReadError(child.line, "a " + child.class_name + " cannot be made from a form file");
    names.claim(child);
    // The parent goes in before its children, and the list is flat: nesting affects only the order
    // of making.
    plans.push_back(plan_object(child, cls));
    plan_components(child, names, plans);
  }
}

// Runs one step of the making, giving a fault of the component's own the line it belongs to.
template <class Step>
auto at_line(int line, Step step) {
  try {
    return step();
  } catch (const EFilerError&) {
    // Already a streaming error; wrapping an EReadError again would put a second line prefix
    // before its message.
    throw;
  } catch (const std::exception& e) {
    throw EReadError(line, e.what());
  }
}

void assign(TComponent& target, const PlannedObject& plan) {
  if (!plan.stored->name.empty()) target.SetName(plan.stored->name);
  for (const Assignment& a : plan.assignments)
    at_line(a.line, [&] { plan.table[a.index].set(target, a.value); });
}

void make_components(TForm& form, const std::vector<PlannedObject>& plans) {
  for (const PlannedObject& plan : plans) {
    // at_line returns by value, since plain auto drops references, so the new component is passed
    // out as a pointer to avoid a copy.
    TComponent& component = *at_line(plan.stored->line, [&] { return &plan.cls->create(form); });
    assign(component, plan);
  }
}

std::string read_file(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw EReadError(0, "cannot read form file " + path.string() + ": " + error.message());
  // The limit is inclusive: 16 << 20 is 16777216 bytes, and a file of just that size is read.
  if (size > max_form_file_bytes)
    throw EReadError(
        0, "form file " + path.string() + " is too large (" + std::to_string(size) + " bytes)");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EReadError(0, "cannot open form file " + path.string());
  std::ostringstream text;
  // An empty file sets failbit on text, not on in, and gives an empty string, which the parser
  // then refuses.
  text << in.rdbuf();
  if (in.bad()) throw EReadError(0, "cannot read form file " + path.string());
  return std::move(text).str();
}

}  // namespace

std::unique_ptr<TForm> read_form(std::string_view text) {
  const StoredObject root = parse_form_text(text);
  const PlannedObject form_plan = plan_object(root, form_class_to_make(root));
  NameChecker names(nullptr);
  std::vector<PlannedObject> plans;
  plan_components(root, names, plans);

  std::unique_ptr<TComponent> made =
      at_line(root.line, [&] { return form_plan.cls->construct(nullptr); });
  TForm* const typed = as<TForm>(made.get());
  if (typed == nullptr) throw EReadError(root.line, "no " + root.class_name + " was made");
  // Released only once the cast has succeeded; until then made destroys an object of the wrong
  // type.
  made.release();
  std::unique_ptr<TForm> form(typed);
  assign(*form, form_plan);
  make_components(*form, plans);
  return form;
}

void read_form(std::string_view text, TForm& form) {
  const StoredObject root = parse_form_text(text);
  const PlannedObject form_plan = plan_object(root, form_class_to_fill(root, form));
  NameChecker names(&form);
  std::vector<PlannedObject> plans;
  plan_components(root, names, plans);

  assign(form, form_plan);
  make_components(form, plans);
}

std::unique_ptr<TForm> load_form_file(const std::filesystem::path& path) {
  // The temporary string lives until the whole expression is done, so the view that read_form
  // takes of it stays valid.
  return read_form(read_file(path));
}

void load_form_file(const std::filesystem::path& path, TForm& form) {
  read_form(read_file(path), form);
}

}  // namespace host
