/*
 * Undoes a change of the store that was cut off, working from its written record. settle_store
 * drives it: look_at_journal examines the record and parses it, and then the record is either
 * followed by roll_back and removed, or moved out of the way by set_aside. Leftover files are
 * deleted only after that, since a pending rollback still needs the old files among them. Nothing
 * here takes the store's lock, so settle_store relies on its caller to hold it exclusively.
 * journal_text and parse_journal are the two directions of one format and must change together.
 */
#include "platform/layer/files/pair_journal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/layer/files/pair_staging.h"
#include "platform/layer/files/unique_fd.h"
#include "platform/stale_files.h"
#include "platform/why_report.h"

namespace platform::layer {
namespace {

// A record has to begin with exactly this text, newline included. If it is altered, records
// already on disk no longer parse and are set aside instead of rolled back.
constexpr std::string_view journal_magic = "twirlix pair change 1\n";
constexpr std::size_t longest_journal = 64 * 1024;
const std::string journal_name(pair_journal_name);

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Staged and old names are used directly under the store's directory descriptor, so a slash is
// refused to keep them from reaching into another directory.
bool plain_name(const std::string& name, std::string_view prefix) {
  return name.starts_with(prefix) && name.find('/') == std::string::npos;
}

// Checks the target part by part: "a/../b" is refused at its second part, while "a/..b" passes
// because only a part of exactly two dots climbs up.
bool relative_inside(const std::string& target) {
  if (target.empty() || target.front() == '/' || is_reserved_pair_name(target)) return false;
  std::size_t start = 0;
  while (start <= target.size()) {
    const std::size_t end = std::min(target.find('/', start), target.size());
    if (target.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// Expects a mode that is not a regular file's; owner_fault has ruled that out, so what falls
// through is a character or block device.
const char* kind_of(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

std::string mode_text(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Why the entry under the record's name is not the user's own private file, or empty.
std::string owner_fault(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return std::string("is ") + kind_of(info.st_mode);
  if (info.st_uid != ::geteuid())
    return "belongs to another user (uid " + std::to_string(info.st_uid) + ")";
  // The comparison is exact and covers the set-id and sticky bits, so a stricter mode such as 0400
  // is refused just as 0644 is.
  if ((info.st_mode & 07777) != (S_IRUSR | S_IWUSR))
    return "has mode " + mode_text(info.st_mode) + ", not 0600";
  if (info.st_nlink != 1) return "has " + std::to_string(info.st_nlink) + " names";
  return {};
}

// The record's text, read from the very file that was looked at; empty fault when it was.
std::string read_record(const StoreRoot& root, const struct stat& looked, std::string& text) {
  // The name may have come to mean something else since it was looked at: O_NOFOLLOW refuses a
  // link, O_NONBLOCK keeps a FIFO from hanging the open, and the fstat below compares device and
  // inode.
  const UniqueFd fd(::openat(root.fd(), journal_name.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat opened {};
  if (!fd.valid()) return std::string("cannot be opened (") + std::strerror(errno) + ")";
  if (::fstat(fd.get(), &opened) != 0 || !same_file(opened, looked))
    return "was replaced while it was looked at";
  text.clear();
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd.get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
    if (got == 0) return {};
    text.append(block, static_cast<std::size_t>(got));
    // Checked after each block, so the text held in memory exceeds the limit by at most one block
    // before reading stops.
    if (text.size() > longest_journal) return "is larger than any record this library writes";
  }
}

// Every target must be reached through real directories inside the store.
std::string names_fault(const StoreRoot& root, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& entry : entries) {
    // A missing directory (ENOENT) is no fault, because roll_back_entry then has nothing to undo
    // for that entry.
    if (!root.place_of(entry.target).valid() && errno != ENOENT)
      return "names '" + entry.target + "', which lies through a link or outside the store";
  }
  return {};
}

// Can be repeated after an interruption: an entry already rolled back shows a missing old file or
// a missing target, and both count as success.
bool roll_back_entry(const StoreRoot& root, const JournalEntry& entry) {
  const PlaceInStore place = root.place_of(entry.target);
  if (!place.valid()) return errno == ENOENT;  // its directory is gone: nothing was put there
  const char* target = place.leaf.c_str();
  if (entry.backup.empty()) {
    // Had the staged file not been put in place, it would still be there.
    struct stat stage {};
    if (::fstatat(root.fd(), entry.stage.c_str(), &stage, AT_SYMLINK_NOFOLLOW) == 0) return true;
    // The staged name is gone, so the file at the target is the new one. No old file existed, and
    // removing the new one restores that state.
    return ::unlinkat(place.dir.get(), target, 0) == 0 || errno == ENOENT;
  }
  struct stat old {
  }, now{};
  if (::fstatat(root.fd(), entry.backup.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT;  // given back already
  // Still the old file at the target (its staged file never went there): only the second name
  // goes. A rename between two names of one file would leave both.
  if (::fstatat(place.dir.get(), target, &now, AT_SYMLINK_NOFOLLOW) == 0 && same_file(old, now))
    return ::unlinkat(root.fd(), entry.backup.c_str(), 0) == 0;
  // One step puts the old file over the new one and gives up its second name, so the target is
  // never missing in between.
  return ::renameat(root.fd(), entry.backup.c_str(), place.dir.get(), target) == 0;
}

void remove_leftovers(const StoreRoot& root) {
  // A staged file that its writer still holds belongs to a change being written now.
  remove_stale_temporaries(root.path(), std::string(pair_stage_prefix), pair_stage_letters);
  // A fresh open gives this listing its own read position. The stream gets a duplicate because
  // closedir closes the descriptor it was given, while UniqueFd closes its own.
  const UniqueFd listed(::openat(root.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  DIR* opened = listed.valid() ? ::fdopendir(::dup(listed.get())) : nullptr;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opened, ::closedir);
  if (!dir) return;  // nothing is lost: the next holder tries again
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    // Old files are removed with no check for a writer, so no record that still needs them may be
    // in force at this point.
    if (name.starts_with(pair_backup_prefix)) ::unlinkat(root.fd(), entry->d_name, 0);
  }
}

// Renames the record aside under a name no one else has; the name, or empty when it cannot go.
std::string set_aside(const StoreRoot& root) {
  // RENAME_NOREPLACE makes a taken name fail with EEXIST, so earlier set-aside records survive:
  // with 0 and 1 in use, the record gets 2. Any other error ends the search with errno kept for
  // the caller's message.
  for (int n = 0; n < 100; ++n) {
    const std::string name = std::string(pair_set_aside_prefix) + std::to_string(n);
    if (::renameat2(root.fd(), journal_name.c_str(), root.fd(), name.c_str(), RENAME_NOREPLACE) ==
        0)
      return name;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

}  // namespace

// Each field ends in a zero byte, even an empty one, so target "a", stage "s" and no backup give
// a, 0, s, 0, 0 after the opening text.
std::string journal_text(const std::vector<JournalEntry>& entries) {
  std::string text(journal_magic);
  for (const JournalEntry& entry : entries) {
    for (const std::string* field : {&entry.target, &entry.stage, &entry.backup}) {
      text += *field;
      text += '\0';
    }
  }
  return text;
}

// On false, `entries` may still hold those accepted before the bad one, so callers must go by the
// result. The opening text alone is a valid record of no entries.
bool parse_journal(const std::string& text, std::vector<JournalEntry>& entries) {
  entries.clear();
  if (!text.starts_with(journal_magic)) return false;
  std::vector<std::string> fields;
  std::size_t at = journal_magic.size();
  while (at < text.size()) {
    const std::size_t end = text.find('\0', at);
    // A last field without its zero byte means the record was cut short.
    if (end == std::string::npos) return false;
    fields.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (fields.size() % 3 != 0) return false;
  for (std::size_t k = 0; k < fields.size(); k += 3) {
    JournalEntry entry{fields[k], fields[k + 1], fields[k + 2]};
    if (!relative_inside(entry.target) || !plain_name(entry.stage, pair_stage_prefix) ||
        (!entry.backup.empty() && !plain_name(entry.backup, pair_backup_prefix)))
      return false;
    entries.push_back(std::move(entry));
  }
  return true;
}

// Goes through the entries last to first. The call stands before `&& all` so that a failed entry
// does not stop the remaining ones from being tried.
bool roll_back(const StoreRoot& root, const std::vector<JournalEntry>& entries) {
  bool all = true;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    all = roll_back_entry(root, *it) && all;
  return all;
}

// An error other than ENOENT counts as a record being there, so that a failed look is not taken
// for a clean store.
bool has_journal(const StoreRoot& root) {
  struct stat info {};
  return ::fstatat(root.fd(), journal_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ||
         errno != ENOENT;
}

// Only looks and changes nothing. Staged files count even while a writer holds them, so true does
// not mean that settling will remove anything.
bool needs_settling(const StoreRoot& root) {
  if (has_journal(root)) return true;
  const UniqueFd listed(::openat(root.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  DIR* opened = listed.valid() ? ::fdopendir(::dup(listed.get())) : nullptr;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opened, ::closedir);
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.starts_with(pair_stage_prefix) || name.starts_with(pair_backup_prefix)) return true;
  }
  return false;
}

// Each check runs only if those before it found no fault: ownership and mode, then the content,
// then where the targets lead.
JournalLook look_at_journal(const StoreRoot& root) {
  JournalLook look;
  struct stat info {};
  if (::fstatat(root.fd(), journal_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    look.present = errno != ENOENT;
    if (look.present)
      look.fault = std::string("cannot be looked at (") + std::strerror(errno) + ")";
    return look;
  }
  look.present = true;
  look.fault = owner_fault(info);
  std::string text;
  if (look.fault.empty()) look.fault = read_record(root, info, text);
  if (look.fault.empty() && !parse_journal(text, look.entries))
    look.fault = text.empty() ? "is empty" : "is not a record this library writes, or is cut short";
  if (look.fault.empty()) look.fault = names_fault(root, look.entries);
  return look;
}

bool settle_store(const StoreRoot& root, std::string& why) {
  const std::string the_record = "the change record " + journal_name + " in " + root.path();
  const JournalLook look = look_at_journal(root);
  if (look.present && look.fault.empty()) {
    // The record goes only after every entry is rolled back. On failure it stays, and the early
    // return keeps remove_leftovers from deleting the old files that the next attempt needs.
    if (!roll_back(root, look.entries) ||
        (::unlinkat(root.fd(), journal_name.c_str(), 0) != 0 && errno != ENOENT)) {
      why = "the change recorded in " + the_record + " cannot be rolled back (" +
            std::strerror(errno) + ")";
      return false;
    }
  } else if (look.present) {
    const std::string aside = set_aside(root);
    if (aside.empty()) {
      why = the_record + " " + look.fault + " and cannot be set aside (" + std::strerror(errno) +
            "): the store cannot be used until it is removed";
      return false;
    }
    report_why(the_record + " " + look.fault + ", so it was not followed: set aside as " + aside);
  }
  remove_leftovers(root);
  return true;
}

}  // namespace platform::layer
