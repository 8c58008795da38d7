/*
 * Describes TTwirlix to the host's class system: one static record ties its name and parent class
 * to functions for making an instance and listing its published properties, and registration hands
 * that record to the registry.
 */
#include "component/twirlix_class.h"

#include <vector>

#include "component/TTwirlix.h"
#include "host/objects/class_factory.h"
#include "host/objects/class_registry.h"
#include "host/objects/published_property.h"

namespace {

// The order of the type information, in which a form file stores them and loading assigns them.
std::vector<host::PublishedProperty> twirlix_published() {
  using host::make_published;
  // Each width must precede its step, because the step's setter refuses a value above the current
  // width. With a default width of 100, a stored 300 and 200 load as width 300, then step 200;
  // step first, 200 would be refused against 100.
  return {
      make_published<TTwirlix>("WdminCreate", &TTwirlix::WdminCreate, &TTwirlix::SetWdminCreate),
      make_published<TTwirlix>("DobwdCreate", &TTwirlix::DobwdCreate, &TTwirlix::SetDobwdCreate),
      make_published<TTwirlix>("DobygCreate", &TTwirlix::DobygCreate, &TTwirlix::SetDobygCreate),
      make_published<TTwirlix>("DobsleepCreate", &TTwirlix::DobsleepCreate,
                               &TTwirlix::SetDobsleepCreate),
      make_published<TTwirlix>("WdminClose", &TTwirlix::WdminClose, &TTwirlix::SetWdminClose),
      make_published<TTwirlix>("DobwdClose", &TTwirlix::DobwdClose, &TTwirlix::SetDobwdClose),
      make_published<TTwirlix>("DobygClose", &TTwirlix::DobygClose, &TTwirlix::SetDobygClose),
      make_published<TTwirlix>("DobsleepClose", &TTwirlix::DobsleepClose,
                               &TTwirlix::SetDobsleepClose),
      make_published<TTwirlix>("FileNamerastr", &TTwirlix::FileNamerastr,
                               &TTwirlix::SetFileNamerastr),
      make_published<TTwirlix>("FileNamesize", &TTwirlix::FileNamesize, &TTwirlix::SetFileNamesize),
  };
}

}  // namespace

host::TClass TTwirlix::StaticClass() {
  // Built once, at the first call, and static so that the returned pointer stays valid and is the
  // same at every call.
  static const host::ClassInfo info{"TTwirlix", host::TComponent::StaticClass(),
                                    &host::create_owned<TTwirlix>, &twirlix_published,
                                    &host::construct_unowned<TTwirlix>};
  return &info;
}

// Needs no earlier setup, since asking for the class reference builds the record if nothing has
// yet.
void register_twirlix_class() {
  host::register_class(TTwirlix::StaticClass());
}
