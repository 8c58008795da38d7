// The stored pair's change and reading scopes over our own files: the store's lock
// (StoreLock), the staging of created files (PairStaging) and the record that lets a change cut
// off half-way be rolled back (pair_journal.h). Every name is reached beneath the store's own
// directory (StoreRoot), never through a link.
#include "platform/stored_pair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "platform/layer/files/file_replacement.h"
#include "platform/layer/files/pair_journal.h"
#include "platform/layer/files/pair_staging.h"
#include "platform/layer/files/store_lock.h"
#include "platform/layer/files/store_root.h"
#include "platform/layer/files/windows_path.h"
#include "platform/why_report.h"

namespace platform {
namespace {

using layer::JournalEntry;
using layer::PlaceInStore;
using layer::StoreLock;
using layer::StoreRoot;

const std::string journal_name(layer::pair_journal_name);

std::string native_store(const std::string& store) {
  if (store.empty()) return {};
  std::string path = layer::native_path(store);
  if (path.back() != '/') path += '/';
  return path;
}

std::string name_in(const std::string& store, const std::string& path) {
  return path.substr(store.size());
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

bool sync_directory(const StoreRoot& root) {
  const layer::UniqueFd dir(::openat(root.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.valid() && ::fsync(dir.get()) == 0;
}

// Writes the record under a staged name and renames it into place: it is there whole or not.
bool place_journal(layer::PairStaging& staging, const std::vector<JournalEntry>& entries) {
  std::string temp;
  layer::UniqueFd fd = staging.make_stage(temp);
  if (!fd.valid()) return false;
  const bool written =
      write_all(fd.get(), layer::journal_text(entries)) && ::fsync(fd.get()) == 0 && fd.close();
  const int dir = staging.root().fd();
  const std::string stage = name_in(staging.store(), temp);
  if (written && ::renameat(dir, stage.c_str(), dir, journal_name.c_str()) == 0) return true;
  ::unlinkat(dir, stage.c_str(), 0);
  return false;
}

// Whether the name may be written over: nothing is there, or the user's own regular file with
// one name, looked at without following a link.
bool replaceable_in(const PlaceInStore& place) {
  struct stat info {};
  if (::fstatat(place.dir.get(), place.leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT;
  return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1;
}

// What the change will do, named before anything is done: each target, its staged file and, when
// the target exists, the second name its old file will keep. False when a target may no longer be
// replaced, or lies through a link.
bool plan_change(const StoreRoot& root, const std::vector<layer::StagedFile>& files,
                 std::vector<JournalEntry>& entries) {
  entries.reserve(files.size());
  for (const layer::StagedFile& file : files) {
    JournalEntry entry{root.relative_name(file.target), root.relative_name(file.stage), {}};
    const PlaceInStore place = root.place_of(entry.target);
    if (!place.valid() || !replaceable_in(place)) return false;
    struct stat info {};
    // Only the holder of the exclusive lock makes these names, and it removed any left over.
    if (::fstatat(place.dir.get(), place.leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
      entry.backup = std::string(layer::pair_backup_prefix) + std::to_string(entries.size());
    entries.push_back(std::move(entry));
  }
  return true;
}

// The old files under their second names, made only once the record names them: a writer cut
// off before leaves no old file with two names, which no reader would open.
bool keep_old_files(const StoreRoot& root, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& entry : entries) {
    if (entry.backup.empty()) continue;
    const PlaceInStore place = root.place_of(entry.target);
    ::unlinkat(root.fd(), entry.backup.c_str(), 0);
    if (!place.valid() ||
        ::linkat(place.dir.get(), place.leaf.c_str(), root.fd(), entry.backup.c_str(), 0) != 0)
      return false;
  }
  return true;
}

void remove_backups(const StoreRoot& root, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& entry : entries)
    if (!entry.backup.empty()) ::unlinkat(root.fd(), entry.backup.c_str(), 0);
}

bool put_in_place(const StoreRoot& root, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& entry : entries) {
    const PlaceInStore place = root.place_of(entry.target);
    if (!place.valid() ||
        ::renameat(root.fd(), entry.stage.c_str(), place.dir.get(), place.leaf.c_str()) != 0)
      return false;
  }
  return true;
}

// The directories the targets lie in, where a rename into a sub-folder made its entry.
bool sync_target_directories(const StoreRoot& root, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& entry : entries) {
    if (entry.target.find('/') == std::string::npos) continue;
    const PlaceInStore place = root.place_of(entry.target);
    const layer::UniqueFd dir(
        place.valid() ? ::openat(place.dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
    if (!dir.valid() || ::fsync(dir.get()) != 0) return false;
  }
  return true;
}

}  // namespace

struct PairChange::State {
  std::string store;
  StoreLock lock;
  std::shared_ptr<layer::PairStaging> staging;
  bool done = false;
};

PairChange::PairChange(const std::string& store) : state_(std::make_unique<State>()) {
  state_->store = native_store(store);
  // Nothing is locked yet: the files are staged under names of their own, and the lock is taken
  // only to put them in place, so a slow capture holds no other program up.
  state_->staging = std::make_shared<layer::PairStaging>(state_->store);
  layer::set_active_pair_staging(state_->staging);
}

PairChange::~PairChange() {
  layer::set_active_pair_staging(nullptr);
  if (!state_->done) state_->staging->discard();
  state_->lock.release();
}

bool PairChange::locked() const {
  return state_->lock.held();
}

bool PairChange::lock() {
  State& s = *state_;
  if (s.lock.held()) return true;
  const StoreRoot& root = s.staging->root();
  if (!root.valid()) {
    if (!s.store.empty())
      report_why("nothing was stored: the store " + s.store + " cannot be opened");
    return false;
  }
  s.lock = StoreLock::take(root, StoreLock::Kind::exclusive);
  if (!s.lock.held()) {
    report_why("nothing was stored: " + s.lock.why());
    return false;
  }
  // A change cut off earlier is rolled back first; one that cannot be leaves the store as it is.
  std::string why;
  if (layer::settle_store(root, why)) return true;
  s.lock.release();
  report_why("nothing was stored: " + why);
  return false;
}

bool PairChange::commit() {
  try {
    return commit_staged();
  } catch (const std::bad_alloc&) {
    // Whatever was placed by then is named in the record, which the next holder rolls back.
    return false;
  }
}

bool PairChange::commit_staged() {
  State& s = *state_;
  if (s.done) return false;
  s.done = true;
  layer::set_active_pair_staging(nullptr);
  layer::PairStaging& staging = *s.staging;
  if (!staging.whole() || !lock()) {
    staging.discard();
    return false;
  }
  if (staging.files().empty()) return true;

  const StoreRoot& root = staging.root();
  std::vector<JournalEntry> entries;
  // The staged files are on the disk before the record that would put them in place.
  if (!plan_change(root, staging.files(), entries) || !staging.sync_files() ||
      !place_journal(staging, entries)) {
    staging.discard();
    return false;
  }
  const bool placed = keep_old_files(root, entries) && put_in_place(root, entries);
  // Removing the record makes the change; until then a cut-off change rolls back whole. The
  // renames reach the disk first, so a power cut after the removal finds the new pair.
  if (placed && sync_target_directories(root, entries) && sync_directory(root) &&
      ::unlinkat(root.fd(), journal_name.c_str(), 0) == 0) {
    remove_backups(root, entries);
    return true;
  }
  if (layer::roll_back(root, entries) && ::unlinkat(root.fd(), journal_name.c_str(), 0) == 0) {
    remove_backups(root, entries);
    staging.discard();
  }
  // Otherwise the record stays, and the next holder of the lock rolls the change back.
  return false;
}

struct PairRead::State {
  StoreLock lock;
  bool unlocked_read = false;
  std::shared_ptr<const StoreRoot> root;
  std::shared_ptr<const StoreRoot> outer;  // the reading this one is inside, if any
  void look(const std::string& store);
};

PairRead::PairRead(const std::string& store) : state_(std::make_unique<State>()) {
  state_->look(store);
  // While it lives, the pair's files are opened beneath the store.
  state_->outer = layer::active_read_root();
  if (locked()) layer::set_active_read_root(state_->root);
}

void PairRead::State::look(const std::string& store) {
  root = std::make_shared<const StoreRoot>(StoreRoot::open(native_store(store)));
  if (!root->valid()) return;
  // Under the shared lock, a record or a dead writer's files mean a change was cut off: it is
  // rolled back and cleared under the exclusive lock, and the shared one taken again.
  for (int turn = 0; turn < 3; ++turn) {
    lock = StoreLock::take(*root, StoreLock::Kind::shared);
    if (lock.outcome() == StoreLock::Outcome::read_only) {
      // No one can change a store that cannot be written, so its pair is read as it stands,
      // unless a change was cut off in it.
      unlocked_read = !layer::has_journal(*root);
      if (!unlocked_read)
        report_why("no stored pair was read: the store " + root->path() +
                   " holds a change that was cut off and cannot be written to roll it back");
      return;
    }
    if (!lock.held()) {
      report_why("no stored pair was read: " + lock.why());
      return;
    }
    const bool journal = layer::has_journal(*root);
    if (!layer::needs_settling(*root) || (turn > 0 && !journal)) return;
    lock.release();
    StoreLock exclusive = StoreLock::take(*root, StoreLock::Kind::exclusive);
    std::string why = exclusive.why();
    const bool settled = exclusive.held() && layer::settle_store(*root, why);
    exclusive.release();
    if (!settled && journal) {
      report_why("no stored pair was read: " + why);
      return;
    }
  }
  lock = StoreLock();
  report_why("no stored pair was read: the store " + root->path() + " keeps being changed");
}

PairRead::~PairRead() {
  if (locked()) layer::set_active_read_root(state_->outer);
  state_->lock.release();
}

bool PairRead::locked() const {
  return state_->lock.held() || state_->unlocked_read;
}

std::string describe_pending_change(const std::string& store, bool& damaged) {
  damaged = false;
  const StoreRoot root = StoreRoot::open(native_store(store));
  if (!root.valid()) return {};
  const layer::JournalLook look = layer::look_at_journal(root);
  if (!look.present) return {};
  const std::string the_record = "the change record " + journal_name + " in " + root.path();
  damaged = !look.fault.empty();
  if (damaged)
    return the_record + " " + look.fault + ": the next reader or writer sets it aside unfollowed";
  return the_record + " holds a change of " + std::to_string(look.entries.size()) +
         " files that was cut off: the next reader or writer rolls it back, so the files shown "
         "are not yet what the component will read";
}

}  // namespace platform
