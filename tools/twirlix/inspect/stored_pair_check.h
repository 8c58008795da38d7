// Whether a store holds what the component needs to play the opening effect for a form: a size
// file and a raster file, both regular files, the size the form's, and runs that fill the
// picture exactly. The component itself says nothing when it cannot store a picture, so the tools
// look after it has tried, and say why it failed when they can tell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/twirlix/inspect/raster_report.h"

namespace tools::twirlix {

// The file the component opens for `component_name` in `temp_dir`: its names are Windows-1251
// text in which a backslash separates directories.
std::string native_stored_path(const std::string& temp_dir, const std::string& component_name);

// Which file a name gives (none: zeros), to tell whether it was replaced.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity identity_of(const std::string& path);

struct StoredPairIdentity {
  FileIdentity raster;
  FileIdentity size;
  bool operator==(const StoredPairIdentity&) const = default;
};
StoredPairIdentity stored_pair_identity(const std::string& temp_dir, const std::string& raster_name,
                                        const std::string& size_name);

enum class StoredPairState {
  form_picture,     // whole, and of the form's size
  another_picture,  // whole, of another size: another form's, stored by another process
  fault,            // missing, refused, cut short or not one picture
};

struct StoredPairCheck {
  StoredPairState state = StoredPairState::fault;
  std::optional<StoredSize> stored;  // for another_picture
  std::optional<std::string> fault;  // for fault, in words
};

// What the store holds for the form. A pair that was replaced while it was read (another process
// storing into the same store) is read again, so that a reader that raced a writer does not take
// one file of each for a fault.
StoredPairCheck check_stored_pair(const std::string& temp_dir, const std::string& raster_name,
                                  const std::string& size_name, int width, int height);

// nullopt when the pair is whole and of width × height; otherwise what is wrong, in words
// ("'Rastr.rrr' in it is a directory, not a regular file").
std::optional<std::string> stored_pair_fault(const std::string& temp_dir,
                                             const std::string& raster_name,
                                             const std::string& size_name, int width, int height);

}  // namespace tools::twirlix
