/*
 * Turns the record of a change into text and back, and undoes a change whose record is still
 * there. settle_store drives the recovery: it reads the record, checks its fields, rolls the
 * entries back, deletes the record and only then sweeps up leftovers. An entry already undone is
 * accepted as done, so a recovery cut short can start over from the same record. Store paths must
 * end in '/', because names are appended to them directly.
 */
#include "platform/layer/files/pair_journal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <memory>

#include "platform/layer/files/pair_staging.h"
#include "platform/layer/files/unique_fd.h"

namespace platform::layer {
namespace {

constexpr std::string_view journal_magic = "twirlix pair change 1\n";
constexpr std::size_t longest_journal = 64 * 1024;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool plain_name(const std::string& name, std::string_view prefix) {
  return name.starts_with(prefix) && name.find('/') == std::string::npos;
}

// Looks at the target part by part and refuses one that is exactly "..", which would lead back up
// the path: "a/../b" fails at its second part, while "a..b" passes.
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

bool read_small_file(const std::string& path, std::string& text) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return false;
  text.clear();
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd.get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(block, static_cast<std::size_t>(got));
    // Checked after each block, so the text never grows more than 4096 bytes past the limit;
    // exactly 65536 bytes still pass.
    if (text.size() > longest_journal) return false;
  }
}

bool roll_back_entry(const std::string& store, const JournalEntry& entry) {
  const std::string target = store + entry.target;
  if (entry.backup.empty()) {
    // Had the staged file not been put in place, it would still be there.
    struct stat stage {};
    if (::lstat((store + entry.stage).c_str(), &stage) == 0) return true;
    // A target already gone counts as undone, so a repeated rollback succeeds.
    return ::unlink(target.c_str()) == 0 || errno == ENOENT;
  }
  const std::string backup = store + entry.backup;
  struct stat old {
  }, now{};
  if (::lstat(backup.c_str(), &old) != 0) return errno == ENOENT;  // given back already
  // Still the old file at the target (its staged file never went there): only the second name
  // goes. A rename between two names of one file would leave both.
  if (::lstat(target.c_str(), &now) == 0 && same_file(old, now))
    return ::unlink(backup.c_str()) == 0;
  // The rename also uses up the second name, so a repeat finds no backup and returns true early.
  return ::rename(backup.c_str(), target.c_str()) == 0;
}

void remove_leftovers(const std::string& store) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(store.c_str()), ::closedir);
  if (!dir) return;  // nothing is lost: the next holder tries again
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name.starts_with(pair_stage_prefix) || name.starts_with(pair_backup_prefix))
      ::unlinkat(::dirfd(dir.get()), name.c_str(), 0);
  }
}

}  // namespace

// Each field ends in a zero byte, which no path can contain, so nothing needs escaping; an empty
// backup leaves just that byte.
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

// On false, `entries` may still hold those accepted before the bad one, so callers must not use
// it.
bool parse_journal(const std::string& text, std::vector<JournalEntry>& entries) {
  entries.clear();
  if (!text.starts_with(journal_magic)) return false;
  std::vector<std::string> fields;
  std::size_t at = journal_magic.size();
  while (at < text.size()) {
    const std::size_t end = text.find('\0', at);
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

bool roll_back(const std::string& store, const std::vector<JournalEntry>& entries) {
  bool all = true;
  // Each entry is undone before `all` is consulted, so one failure does not keep the rest from
  // being tried.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    all = roll_back_entry(store, *it) && all;
  return all;
}

bool has_journal(const std::string& store) {
  struct stat info {};
  // An error other than a missing name counts as a record, so a store that cannot be examined is
  // not taken for settled.
  return ::lstat((store + std::string(pair_journal_name)).c_str(), &info) == 0 || errno != ENOENT;
}

bool settle_store(const std::string& store) {
  const std::string journal = store + std::string(pair_journal_name);
  struct stat info {};
  if (::lstat(journal.c_str(), &info) == 0) {
    std::string text;
    std::vector<JournalEntry> entries;
    if (!read_small_file(journal, text) || !parse_journal(text, entries)) return false;
    if (!roll_back(store, entries) || ::unlink(journal.c_str()) != 0) return false;
  } else if (errno != ENOENT) {
    return false;
  }
  // Backups may go only once no record names them; swept earlier, the old files a rollback needs
  // would be lost.
  remove_leftovers(store);
  return true;
}

}  // namespace platform::layer
