// The stored pair's change and reading scopes on Windows, over the store's own directory
// (files/store_directory.h: a LockFileEx lock, staged files and a journal) and the file calls'
// staging (files/pair_staging.h). A reader holds the lock shared until both files are open; a
// writer holds it alone from before its first file is created until both are in place.
#include <algorithm>
#include <optional>

#include "platform/stored_pair.h"
#include "platform/windows/files/open_files.h"
#include "platform/windows/files/store_directory.h"
#include "platform/windows/files/wide_path.h"

namespace platform {
namespace {

using windows::StoreDirectory;

std::optional<StoreDirectory> open_store(const std::string& store) {
  const std::optional<std::wstring> wide = windows::wide_path(store);
  std::optional<windows::UserSecurity> user = windows::UserSecurity::current();
  if (!wide || !user) return std::nullopt;
  return StoreDirectory::open(*wide, std::move(*user));
}

// The lock held alone, with an earlier cut-off change dealt with.
bool lock_alone(StoreDirectory& dir) {
  if (!dir.lock(StoreDirectory::Lock::exclusive)) return false;
  if (dir.recover()) return true;
  dir.unlock();
  return false;
}

}  // namespace

struct PairChange::State {
  std::optional<StoreDirectory> dir;
  std::shared_ptr<windows::PairStaging> staging;
  bool locked = false;
  bool committed = false;
};

PairChange::PairChange(const std::string& store) : state_(std::make_unique<State>()) {
  // Nothing is locked yet: the files are staged under names of their own, and the lock is taken
  // only to put them in place. Without a directory the change stages nothing, so that nothing
  // is created in the store at all: the old pair stays.
  state_->dir = open_store(store);
  const std::optional<std::wstring> wide = windows::wide_path(store);
  const std::optional<std::wstring> full = wide ? windows::full_directory(*wide) : std::nullopt;
  state_->staging = std::make_shared<windows::PairStaging>(
      full.value_or(std::wstring()), state_->dir ? state_->dir->path() : std::wstring());
  windows::open_files().stagings.push_back(state_->staging);
}

PairChange::~PairChange() {
  state_->staging->end();
  auto& stagings = windows::open_files().stagings;
  stagings.erase(std::remove(stagings.begin(), stagings.end(), state_->staging), stagings.end());
  if (!state_->committed) state_->staging->discard();
  if (state_->dir) state_->dir->unlock();
}

bool PairChange::lock() {
  if (!state_->locked) state_->locked = state_->dir && lock_alone(*state_->dir);
  return state_->locked;
}

bool PairChange::locked() const {
  return state_->locked;
}

bool PairChange::commit() {
  if (state_->committed) return false;
  state_->committed = true;
  const bool complete = state_->staging->complete();
  state_->staging->end();
  // Every staged file must still be there: put_in_place takes a missing one for one that an
  // earlier, cut-off pass put in place already.
  if (!complete || !lock() || !state_->staging->all_there()) {
    state_->staging->discard();
    return false;
  }
  if (state_->staging->files().empty()) return true;
  return state_->dir->put_in_place(state_->staging->files());
}

struct PairRead::State {
  std::optional<StoreDirectory> dir;
  bool locked = false;
};

PairRead::PairRead(const std::string& store) : state_(std::make_unique<State>()) {
  state_->dir = open_store(store);
  if (!state_->dir) return;
  StoreDirectory& dir = *state_->dir;
  // A cut-off change is finished first, and what a dead writer left is cleared, with the lock
  // held alone for as long as that takes: a reader leaves nothing of a change behind.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!dir.lock(StoreDirectory::Lock::shared)) return;
    const bool journal = dir.has_journal();
    if (!journal && (attempt > 0 || !dir.has_leftovers())) {
      state_->locked = true;
      return;
    }
    dir.unlock();
    const bool settled = lock_alone(*state_->dir);
    dir.unlock();
    if (!settled && journal) return;
  }
}

PairRead::~PairRead() {
  if (state_->dir) state_->dir->unlock();
}

bool PairRead::locked() const {
  return state_->locked;
}

std::string describe_pending_change(const std::string& store, bool& damaged) {
  damaged = false;
  std::optional<StoreDirectory> dir = open_store(store);
  if (!dir || !dir->has_journal()) return {};
  return "the store's directory .twirlix-pair holds the journal of a change that was cut off: "
         "the next reader or writer finishes it";
}

}  // namespace platform
