// The record of a change of the stored pair being put in place (pair_journal_name in the store).
//
// A change writes this record whole under a staged name and renames it into place, keeps each old
// file under the second name the record gives it (pair_backup_prefix), renames every staged file
// over its target, and only then removes the record: that removal is the moment the change is
// made. An old file's second name that is not there (yet, or any more) needs no rolling back: no
// staged file goes in place before every old file has one. A change cut off
// before it (a failed rename, a process killed) leaves the record, and whoever next holds the
// store's lock exclusively rolls the change back from it: every target gets its old file again,
// or none when there was none. Whatever the record does not name (staged files of a change that
// never got so far, old files of one that was made) is left over and removed.
#pragma once

#include <string>
#include <vector>

namespace platform::layer {

struct JournalEntry {
  std::string target;  // relative to the store
  std::string stage;   // a name in the store's directory
  std::string backup;  // a name in the store's directory; empty when the target did not exist
  friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

std::string journal_text(const std::vector<JournalEntry>& entries);
// False for a record that is not one this layer wrote.
bool parse_journal(const std::string& text, std::vector<JournalEntry>& entries);

// Gives every target in `entries` back its old file (or none); false when a step failed, which
// leaves the record for the next holder to try again.
bool roll_back(const std::string& store, const std::vector<JournalEntry>& entries);

// With the store's lock held exclusively: rolls back a change cut off earlier and removes what
// such changes left over. False when a recorded change could not be rolled back.
bool settle_store(const std::string& store);

// Whether the store holds the record of a change that was cut off.
bool has_journal(const std::string& store);

}  // namespace platform::layer
