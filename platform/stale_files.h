// Temporary files whose writer is gone. A writer holds an exclusive flock on its temporary file
// from the moment it has made it until the file is renamed into place or removed; the kernel
// drops that lock when the writer dies, however it dies (kill -9 too), and a reused process id
// cannot take it over. So a temporary file of ours whose lock can be taken has no live writer,
// and the next writer beside it removes it. Only names the writers make are looked at: the
// prefix given, then exactly `suffix_length` letters or digits; and only regular files the
// effective user owns. The Linux layer's file replacements and the tools' outputs and private
// stores share these rules (platform/layer/files/stale_files.cpp); not installed.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Takes the writer's lock on the temporary file (or directory) just made at `path` with `fd`. False
// when a cleaner got there first (it may have removed it, or be about to): make another.
bool hold_as_writer(int fd, const std::string& path);

// Removes, from `directory`, every such temporary file that no writer holds. Quietly does
// nothing where it cannot look.
void remove_stale_temporaries(const std::string& directory, const std::string& prefix,
                              std::size_t suffix_length);

// The same for directories a process holds while it lives (a render's private store, which
// holds a picture of the screen): each one no process holds is removed with all it holds.
void remove_abandoned_directories(const std::string& directory, const std::string& prefix,
                                  std::size_t suffix_length);

}  // namespace platform
