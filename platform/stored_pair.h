// The stored pair changes as one: the raster and size files belong together, so a reader sees the
// old pair or the new one, never one file of each, whatever fails, dies or runs beside it. Nothing
// of this shows in the files themselves or in the Win32 calls the component makes; both classes
// wrap those calls from outside.
//
// A store is the directory that holds a pair (the component's TempDir, as GetTempPathA gives it,
// e.g. "/tmp/twirlix-1000/"). Within it the store keeps a lock and, while a change is being put in
// place, a record of that change, under names no pair file can have.
//
// Writer:                                  Reader:
//   PairChange change(store);                PairRead read(store);
//   OpenFile(OF_CREATE | OF_WRITE) ×2 ...     if (!read.locked()) -> no stored pair
//   CloseHandle ×2  (files only staged)      OpenFile(OF_EXIST) ×2, OpenFile(OF_READ) ×2 ...
//   change.commit();  (both or neither)      ~PairRead  (open files keep their contents)
//
// Internal to the libraries; not installed.
#pragma once

#include <memory>
#include <string>

#include "platform/api.h"

namespace platform {

// One change of the pair in a store. Constructed before the writer opens either file. While it
// lives, a file this thread creates with OpenFile(OF_CREATE | OF_WRITE) inside the store is only
// staged: CloseHandle completes it under a private name and does not put it in place. The
// store's exclusive lock is taken only when the change is made (or by lock()), so that nothing
// slow (a capture) is done while other programs wait; it is waited for a bounded time, and then
// a change that was cut off earlier (a writer that died or failed half-way) is rolled back first.
// When the lock cannot be had, nothing is stored, the old pair stays, and why is reported
// (platform/why_report.h).
class TWIRLIX_PLATFORM_API PairChange {
 public:
  explicit PairChange(const std::string& store);
  // Without commit: whatever was staged is removed and the store keeps its pair.
  ~PairChange();
  PairChange(const PairChange&) = delete;
  PairChange& operator=(const PairChange&) = delete;

  // Takes the store's lock now, for a change that must hold it while it acts (removing the pair);
  // whether it is held, with an earlier cut-off change dealt with.
  bool lock();
  // Whether the store's lock is held.
  bool locked() const;

  // Puts every staged file in place as one, or none of them: false, with the store's pair as it
  // was, when the lock is not held, a staged file is unfinished or failed, or placing one failed.
  // Nothing staged is a change of nothing: true when locked. Called once.
  bool commit();

 private:
  bool commit_staged();
  struct State;
  std::unique_ptr<State> state_;
};

// One reading of the pair in a store. Constructed before the existence tests: takes the store's
// shared lock (briefly the exclusive one first, when a cut-off change has to be finished or rolled
// back, or what a dead writer left has to be cleared) and holds it until destroyed, which the
// reader does once both files are open: an open file keeps its contents when a later change puts
// another in its place. A store that cannot be written (a read-only one) is read without the
// lock, as no one can change it. The lock is waited for a bounded time.
class TWIRLIX_PLATFORM_API PairRead {
 public:
  explicit PairRead(const std::string& store);
  ~PairRead();
  PairRead(const PairRead&) = delete;
  PairRead& operator=(const PairRead&) = delete;

  // False when the lock could not be had (and why was reported): the reader must then find no
  // stored pair. True for a store that cannot be written and holds no cut-off change.
  bool locked() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// What the store holds of a change that was cut off, for the tools: empty when nothing; else one
// English sentence saying whether the next reader or writer rolls it back or sets its record
// aside as damaged, and why. `damaged` tells which.
TWIRLIX_PLATFORM_API std::string describe_pending_change(const std::string& store, bool& damaged);

}  // namespace platform
