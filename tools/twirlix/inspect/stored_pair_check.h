// Whether a store holds what the component needs to play the opening effect for a form: a size
// file and a raster file, both regular files, the size the form's, and runs that fill the
// picture exactly. The component itself says nothing when it cannot store a picture, so the tools
// look after it has tried, and say why it failed when they can tell.
#pragma once

#include <optional>
#include <string>

namespace tools::twirlix {

// The file the component opens for `component_name` in `temp_dir`: its names are Windows-1251
// text in which a backslash separates directories.
std::string native_stored_path(const std::string& temp_dir, const std::string& component_name);

// nullopt when the pair is whole and of width × height; otherwise what is wrong, in words
// ("'Rastr.rrr' in it is a directory, not a regular file").
std::optional<std::string> stored_pair_fault(const std::string& temp_dir,
                                             const std::string& raster_name,
                                             const std::string& size_name, int width, int height);

}  // namespace tools::twirlix
