#include "tools/twirlix/inspect/stored_pair_check.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/text/cp1251.h"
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
    if (S_ISREG(info.st_mode)) return std::nullopt;
    if (S_ISLNK(info.st_mode))
      return std::string("the ") + what + " '" + name +
             "' in it is a symbolic link, which the component neither writes nor reads through";
    return std::string("the ") + what + " '" + name + "' in it is " +
           tools::common::file_kind(info.st_mode) + ", not a regular file";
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
           size_text(width, height) + " picture needs";
  return std::nullopt;
}

}  // namespace

std::string native_stored_path(const std::string& temp_dir, const std::string& component_name) {
  std::string name = component_name;
  for (char& c : name) c = c == '\\' ? '/' : c;
  if (!temp_dir.empty() && temp_dir.back() == '/') return temp_dir + name;
  return temp_dir + "/" + name;
}

std::optional<std::string> stored_pair_fault(const std::string& temp_dir,
                                             const std::string& raster_name,
                                             const std::string& size_name, int width, int height) {
  const std::string size_path = native_stored_path(temp_dir, size_name);
  const std::string raster_path = native_stored_path(temp_dir, raster_name);
  const std::string size_shown = host::cp1251_to_utf8(size_name);
  const std::string raster_shown = host::cp1251_to_utf8(raster_name);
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
    return raster_fault;
  if (size_fault) return size_fault;
  if (raster_fault) return raster_fault;
  try {
    StoreFileReader size_file(size_path, "size file");
    StoreFileReader raster_file(raster_path, "raster file");
    return content_fault(inspect_pair(size_file, raster_file), temp_dir, width, height);
  } catch (const tools::common::ToolError& error) {
    return std::string(error.what());
  }
}

}  // namespace tools::twirlix
