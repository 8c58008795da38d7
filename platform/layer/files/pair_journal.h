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
//
// A record is acted on only when it is the user's own regular file, mode 0600, with one name,
// written as this layer writes it, naming only the store's own reserved names and names inside
// the store reached through no link. Anything else under the record's name (another user's file,
// a link, a FIFO, a directory, a damaged or foreign record) is never followed: it is renamed
// aside (pair_set_aside_prefix) and reported, and the store goes on without it.
#pragma once

#include <string>
#include <vector>

#include "platform/layer/files/store_root.h"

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
bool roll_back(const StoreRoot& root, const std::vector<JournalEntry>& entries);

// With the store's lock held exclusively: rolls back a change cut off earlier (or sets its record
// aside when it cannot be trusted, and reports that) and removes what such changes left over.
// False, with `why` telling it in a sentence, when the store cannot be used as it is.
bool settle_store(const StoreRoot& root, std::string& why);

// Whether the store holds something under the record's name.
bool has_journal(const StoreRoot& root);
// Whether the store holds anything a settling would deal with: a record, staged or old files.
bool needs_settling(const StoreRoot& root);

// Why the record in the store cannot be trusted, or empty when there is none or it can; for the
// tools, which report a pending or damaged record.
struct JournalLook {
  bool present = false;
  std::string fault;  // empty for a record that a settling would roll back
  std::vector<JournalEntry> entries;
};
JournalLook look_at_journal(const StoreRoot& root);

}  // namespace platform::layer
