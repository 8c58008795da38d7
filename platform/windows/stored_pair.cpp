// The stored pair's change and reading scopes on Windows: for now they take no lock and stage
// nothing, so OpenFile(OF_CREATE) replaces each file at once, as the system call does.
#include "platform/stored_pair.h"

namespace platform {

struct PairChange::State {};
struct PairRead::State {};

PairChange::PairChange(const std::string&) {}
PairChange::~PairChange() = default;
bool PairChange::locked() const {
  return true;
}
bool PairChange::commit() {
  return true;
}

PairRead::PairRead(const std::string&) {}
PairRead::~PairRead() = default;
bool PairRead::locked() const {
  return true;
}

}  // namespace platform
