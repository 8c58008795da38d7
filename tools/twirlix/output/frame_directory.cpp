/*
 * Prepares a directory for a render's PNG files, then numbers and writes them. The constructor
 * does all the preparing: it creates the directory, then removes earlier frames or throws.
 * is_frame_file_name() has to accept every name that frame_file_name() and write_closed() produce,
 * or files of an earlier render would stay among the new ones.
 */
#include "tools/twirlix/output/frame_directory.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tools/common/png_fast_writer.h"
#include "tools/common/tool_error.h"

namespace tools::twirlix {
namespace {

namespace fs = std::filesystem;

std::string kind_of(fs::file_type type) {
  switch (type) {
    case fs::file_type::symlink:
      return "a symbolic link";
    case fs::file_type::directory:
      return "a directory";
    default:
      return "not a regular file";
  }
}

bool is_frame_file_name(const std::string& name) {
  if (name == "closed.png") return true;
  for (const std::string prefix : {"open-", "close-"}) {
    // At least four digits and ".png" must follow the prefix: open-0007.png and open-12345.png
    // pass, open-007.png does not.
    if (name.size() < prefix.size() + 4 + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".png") != 0) {
      continue;
    }
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return true;
    }
  }
  return false;
}

// Frames of an earlier render are regular files; anything else under a frame's name (a link,
// above all one to nothing, which writing would follow and create) is not ours to remove or
// write through, so the directory is refused before anything is drawn.
void remove_earlier_frames(const fs::path& directory) {
  std::error_code error;
  // Gathered first and removed after the loop, so that a refusal halfway through has deleted
  // nothing.
  std::vector<fs::path> earlier;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    if (!is_frame_file_name(entry.path().filename().string())) continue;
    // symlink_status() looks at the entry itself; status() would follow a link and report its
    // target as a regular file.
    const fs::file_type type = entry.symlink_status(error).type();
    if (type == fs::file_type::regular) {
      earlier.push_back(entry.path());
    } else {
      throw tools::common::failure("cannot write frames into '" + directory.string() + "': its " +
                                   entry.path().filename().string() + " is " + kind_of(type) +
                                   ", not a frame of an earlier render; it is left alone");
    }
  }
  for (const fs::path& file : earlier) fs::remove(file, error);
}

}  // namespace

std::string frame_file_name(effect::EffectKind kind, int number) {
  char name[32];
  // %04d is a minimum width, so frame 12345 keeps all its digits.
  std::snprintf(name, sizeof name, "%s-%04d.png",
                kind == effect::EffectKind::Opening ? "open" : "close", number);
  return name;
}

FrameDirectory::FrameDirectory(std::string path) : path_(std::move(path)) {
  std::error_code error;
  fs::create_directories(path_, error);
  // create_directories() returns false for a directory that already exists, so the error code is
  // tested and not the result.
  if (error || !fs::is_directory(path_)) {
    throw tools::common::failure("cannot make the frame directory '" + path_ + "'" +
                                 (error ? ": " + error.message() : ""));
  }
  remove_earlier_frames(path_);
}

void FrameDirectory::write_frame(effect::EffectKind kind, const platform::Surface& screen) {
  // Each effect has its own count, shared by both showings. It goes up only when a frame is
  // written, so skipped frames leave no gap in the numbers.
  int& count = kind == effect::EffectKind::Opening ? opening_ : closing_;
  tools::common::write_png_fast((fs::path(path_) / frame_file_name(kind, ++count)).string(),
                                screen);
}

void FrameDirectory::write_closed(const platform::Surface& screen) {
  tools::common::write_png_fast((fs::path(path_) / "closed.png").string(), screen);
}

}  // namespace tools::twirlix
