// The stored pair's change and reading scopes over our own files: the store's lock
// (StoreLock), the staging of created files (PairStaging) and the record that lets a change cut
// off half-way be rolled back (pair_journal.h).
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
#include "platform/layer/files/windows_path.h"

namespace platform {
namespace {

using layer::JournalEntry;
using layer::StoreLock;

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

// Writes the record under a staged name and renames it into place: it is there whole or not.
bool place_journal(layer::PairStaging& staging, const std::vector<JournalEntry>& entries) {
  std::string temp;
  layer::UniqueFd fd = staging.make_stage(temp);
  if (!fd.valid()) return false;
  const bool written =
      write_all(fd.get(), layer::journal_text(entries)) && ::fsync(fd.get()) == 0 && fd.close();
  const std::string journal = staging.store() + std::string(layer::pair_journal_name);
  if (written && ::rename(temp.c_str(), journal.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

// What the change will do, named before anything is done: each target, its staged file and, when
// the target exists, the second name its old file will keep. False when a target may no longer be
// replaced.
bool plan_change(const std::string& store, const std::vector<layer::StagedFile>& files,
                 std::vector<JournalEntry>& entries) {
  entries.reserve(files.size());
  for (const layer::StagedFile& file : files) {
    JournalEntry entry{name_in(store, file.target), name_in(store, file.stage), {}};
    if (!layer::replaceable_target(file.target)) return false;
    struct stat info {};
    // Only the holder of the exclusive lock makes these names, and it removed any left over.
    if (::lstat(file.target.c_str(), &info) == 0)
      entry.backup = std::string(layer::pair_backup_prefix) + std::to_string(entries.size());
    entries.push_back(std::move(entry));
  }
  return true;
}

// The old files under their second names, made only once the record names them: a writer cut
// off before leaves no old file with two names, which no reader would open.
bool keep_old_files(const std::string& store, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& entry : entries) {
    if (entry.backup.empty()) continue;
    const std::string backup = store + entry.backup;
    ::unlink(backup.c_str());
    if (::link((store + entry.target).c_str(), backup.c_str()) != 0) return false;
  }
  return true;
}

void remove_backups(const std::string& store, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& entry : entries)
    if (!entry.backup.empty()) ::unlink((store + entry.backup).c_str());
}

bool put_in_place(const std::string& store, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& entry : entries) {
    if (::rename((store + entry.stage).c_str(), (store + entry.target).c_str()) != 0) return false;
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
  state_->lock = StoreLock::take(state_->store, StoreLock::Kind::exclusive);
  // A change cut off earlier is rolled back first; one that cannot be leaves the store as it is.
  if (state_->lock.held() && !layer::settle_store(state_->store)) state_->lock.release();
  state_->staging = std::make_shared<layer::PairStaging>(state_->store, state_->lock.held());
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
  if (!s.lock.held() || !staging.whole()) {
    staging.discard();
    return false;
  }
  if (staging.files().empty()) return true;

  std::vector<JournalEntry> entries;
  if (!plan_change(s.store, staging.files(), entries) || !place_journal(staging, entries)) {
    staging.discard();
    return false;
  }
  const std::string journal = s.store + std::string(layer::pair_journal_name);
  const bool placed = keep_old_files(s.store, entries) && put_in_place(s.store, entries);
  // Removing the record makes the change; until then a cut-off change rolls back whole.
  if (placed && ::unlink(journal.c_str()) == 0) {
    remove_backups(s.store, entries);
    return true;
  }
  if (layer::roll_back(s.store, entries) && ::unlink(journal.c_str()) == 0) {
    remove_backups(s.store, entries);
    staging.discard();
  }
  // Otherwise the record stays, and the next holder of the lock rolls the change back.
  return false;
}

struct PairRead::State {
  StoreLock lock;
};

PairRead::PairRead(const std::string& store) : state_(std::make_unique<State>()) {
  const std::string native = native_store(store);
  // Under the shared lock, a record means its writer is gone: its change is rolled back under
  // the exclusive lock, and the shared one taken again.
  for (int turn = 0; turn < 3; ++turn) {
    state_->lock = StoreLock::take(native, StoreLock::Kind::shared);
    if (!state_->lock.held() || !layer::has_journal(native)) return;
    state_->lock.release();
    StoreLock exclusive = StoreLock::take(native, StoreLock::Kind::exclusive);
    const bool settled = exclusive.held() && layer::settle_store(native);
    exclusive.release();
    if (!settled) return;
  }
  state_->lock = StoreLock();
}

PairRead::~PairRead() {
  state_->lock.release();
}

bool PairRead::locked() const {
  return state_->lock.held();
}

}  // namespace platform
