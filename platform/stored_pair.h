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

namespace platform {

// One change of the pair in a store. Constructed before the writer opens either file: takes the
// store's exclusive lock, waiting for readers and other writers, and first finishes or rolls back
// a change that was cut off earlier (a writer that died or failed half-way). While it lives, a
// file this thread creates with OpenFile(OF_CREATE | OF_WRITE) inside the store is only staged:
// CloseHandle completes it under a private name and does not put it in place. When the lock could
// not be had, such a file cannot be created at all, so nothing is stored and the old pair stays.
class PairChange {
 public:
  explicit PairChange(const std::string& store);
  // Without commit: whatever was staged is removed and the store keeps its pair.
  ~PairChange();
  PairChange(const PairChange&) = delete;
  PairChange& operator=(const PairChange&) = delete;

  // Whether the store's lock is held (and an earlier cut-off change was dealt with).
  bool locked() const;

  // Puts every staged file in place as one, or none of them: false, with the store's pair as it
  // was, when the lock is not held, a staged file is unfinished or failed, or placing one failed.
  // Nothing staged is a change of nothing: true when locked. Called once.
  bool commit();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// One reading of the pair in a store. Constructed before the existence tests: takes the store's
// shared lock (briefly the exclusive one first, when a cut-off change has to be finished or rolled
// back) and holds it until destroyed, which the reader does once both files are open: an open
// file keeps its contents when a later change puts another in its place.
class PairRead {
 public:
  explicit PairRead(const std::string& store);
  ~PairRead();
  PairRead(const PairRead&) = delete;
  PairRead& operator=(const PairRead&) = delete;

  // False when the lock could not be had: the reader must then find no stored pair.
  bool locked() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
