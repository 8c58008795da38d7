/*
 * Tests descent by walking the parent pointers: a class inherits from itself, and TObject, with no
 * parent, ends the walk.
 */
#include "host/objects/TObject.h"

namespace host {

bool ClassInfo::inherits_from(TClass other) const {
  for (TClass c = this; c != nullptr; c = c->parent)
    if (c == other) return true;
  return false;
}

TClass TObject::StaticClass() {
  static const ClassInfo info{"TObject", nullptr, nullptr, nullptr};
  return &info;
}

}  // namespace host
