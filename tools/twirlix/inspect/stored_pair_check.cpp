#include "tools/twirlix/inspect/stored_pair_check.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/text/cp1251.h"
#include "platform/stored_pair.h"
#include "platform/why_report.h"
#include "tools/common/file_kind.h"
#include "tools/common/tool_error.h"
#include "tools/twirlix/inspect/raster_report.h"
#include "tools/twirlix/inspect/store_file_reader.h"

namespace tools::twirlix {
namespace {

std::string size_text(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// What may have kept a file from being written whole, when the system shows it.
std::string likely_cause(const std::string& temp_dir) {
  if (::access(temp_dir.c_str(), W_OK) != 0) return " (the directory is not writable)";
  struct statvfs disk {};
  if (::statvfs(temp_dir.c_str(), &disk) == 0 && disk.f_bavail == 0) return " (the disk is full)";
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    return " (files are limited to " + std::to_string(limit.rlim_cur) + " bytes: ulimit -f)";
  return "";
}

// Why the file cannot be read as a stored file, if it cannot.
std::optional<std::string> missing_or_refused(const std::string& temp_dir, const std::string& path,
                                              const std::string& name, const char* what) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    const std::string the_file = std::string("the ") + what + " '" + name + "' in it ";
    if (S_ISLNK(info.st_mode))
      return the_file + "is a symbolic link, which the component neither writes nor reads through";
    if (!S_ISREG(info.st_mode))
      return the_file + "is " + tools::common::file_kind(info.st_mode) + ", not a regular file";
    // The component's own refusals: a file that may be another's or seen under another name.
    if (info.st_uid != ::geteuid())
      return the_file + "belongs to another user (uid " + std::to_string(info.st_uid) +
             "), which the component neither writes nor reads";
    if (info.st_nlink > 1)
      return the_file + "has " + std::to_string(info.st_nlink) +
             " names (hard links), which the component neither writes nor reads";
    return std::nullopt;
  }
  if (errno != ENOENT) return std::string("cannot look at '") + name + "': " + std::strerror(errno);
  return std::string("there is no ") + what + " '" + name + "' in it" + likely_cause(temp_dir);
}

std::optional<std::string> content_fault(const RasterReport& report, const std::string& temp_dir,
                                         int width, int height) {
  if (!report.size)
    return "the size file holds " + std::to_string(report.size_file_bytes) +
           " bytes, fewer than its 4" + likely_cause(temp_dir);
  if (report.size->width != width || report.size->height != height)
    return "the size file holds " + size_text(report.size->width, report.size->height) +
           ", not the form's " + size_text(width, height) + likely_cause(temp_dir);
  if (!report.run_count)
    return "the raster file holds " + std::to_string(report.raster_file_bytes) +
           " bytes, fewer than its run count's 4" + likely_cause(temp_dir);
  if (report.records_in_file < *report.run_count)
    return "the raster file is cut short: " + std::to_string(report.records_in_file) + " of its " +
           std::to_string(*report.run_count) + " runs are in it" + likely_cause(temp_dir);
  if (!report.decodes_whole())
    return "the raster file's runs give " + std::to_string(report.stream_bytes) +
           " bytes of pixels, not the " + std::to_string(report.expected_bytes) + " a " +
           size_text(width, height) + " picture needs" + likely_cause(temp_dir);
  return std::nullopt;
}

// Other processes storing pictures into the same store can keep replacing it; this many reads
// in a row that each raced a replacement are taken as they are.
constexpr int kReadAttempts = 50;

// Whether a whole pair is there, with the stored size, whatever size that is.
StoredPairCheck read_stored_pair(const std::string& temp_dir, const std::string& size_path,
                                 const std::string& raster_path, const std::string& size_name,
                                 const std::string& raster_name, int width, int height) {
  const std::string size_shown = host::cp1251_to_utf8(size_name);
  const std::string raster_shown = host::cp1251_to_utf8(raster_name);
  StoredPairCheck check;
  // A file the component refuses explains the other's absence too: the pair changes as one, so
  // a refused raster file keeps a new size file from being stored.
  const std::optional<std::string> size_fault =
      missing_or_refused(temp_dir, size_path, size_shown, "size file");
  const std::optional<std::string> raster_fault =
      missing_or_refused(temp_dir, raster_path, raster_shown, "raster file");
  const auto missing = [](const std::optional<std::string>& fault) {
    return fault->starts_with("there is no ");
  };
  if (size_fault && raster_fault && missing(size_fault) && !missing(raster_fault))
    check.fault = raster_fault;
  else
    check.fault = size_fault ? size_fault : raster_fault;
  if (check.fault) return check;
  try {
    StoreFileReader size_file(size_path, "size file");
    StoreFileReader raster_file(raster_path, "raster file");
    const RasterReport report = inspect_pair(size_file, raster_file);
    if (report.size && report.decodes_whole() &&
        (report.size->width != width || report.size->height != height)) {
      check.state = StoredPairState::another_picture;
      check.stored = report.size;
      return check;
    }
    check.fault = content_fault(report, temp_dir, width, height);
  } catch (const tools::common::ToolError& error) {
    check.fault = std::string(error.what());
  }
  check.state = check.fault ? StoredPairState::fault : StoredPairState::form_picture;
  return check;
}

}  // namespace

FileIdentity identity_of(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  // The change time as well: a replaced file's inode number may soon be another new file's.
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

StoredPairIdentity stored_pair_identity(const std::string& temp_dir, const std::string& raster_name,
                                        const std::string& size_name) {
  return {identity_of(native_stored_path(temp_dir, raster_name)),
          identity_of(native_stored_path(temp_dir, size_name))};
}

std::string native_stored_path(const std::string& temp_dir, const std::string& component_name) {
  std::string name = component_name;
  for (char& c : name) c = c == '\\' ? '/' : c;
  if (!temp_dir.empty() && temp_dir.back() == '/') return temp_dir + name;
  return temp_dir + "/" + name;
}

std::optional<std::string> stored_pair_fault(const std::string& temp_dir,
                                             const std::string& raster_name,
                                             const std::string& size_name, int width, int height) {
  const StoredPairCheck check = check_stored_pair(temp_dir, raster_name, size_name, width, height);
  if (check.state == StoredPairState::another_picture)
    return "the size file holds " + size_text(check.stored->width, check.stored->height) +
           ", not the form's " + size_text(width, height) + likely_cause(temp_dir);
  return check.fault;
}

StoredPairCheck check_stored_pair(const std::string& temp_dir, const std::string& raster_name,
                                  const std::string& size_name, int width, int height) {
  const std::string size_path = native_stored_path(temp_dir, size_name);
  const std::string raster_path = native_stored_path(temp_dir, raster_name);
  // Under the store's read lock, as the component reads it: a change being put in place gives
  // its files a second name for a moment.
  platform::clear_last_why();
  const platform::PairRead read_lock(temp_dir);
  StoredPairCheck check;
  // A store that cannot be locked (held past the wait, a lock or record of another user's) is
  // one the component neither reads nor writes; it said why.
  if (!read_lock.locked()) {
    const std::string why = platform::last_why();
    check.fault = why.empty() ? std::string("the store cannot be locked") : why;
    return check;
  }
  for (int attempt = 0;; ++attempt) {
    const FileIdentity size_before = identity_of(size_path);
    const FileIdentity raster_before = identity_of(raster_path);
    check =
        read_stored_pair(temp_dir, size_path, raster_path, size_name, raster_name, width, height);
    // A pair read while another process replaced its files may be one file of each; read again.
    const bool replaced_meanwhile =
        identity_of(size_path) != size_before || identity_of(raster_path) != raster_before;
    if (!replaced_meanwhile || attempt + 1 == kReadAttempts) return check;
  }
}

}  // namespace tools::twirlix
