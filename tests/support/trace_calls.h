// Helpers over the layer's call trace for the tests of the stored pair: the calls of one name, the
// files OpenFile gave in a mode, and the reads or writes made on one of them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/layer.h"

namespace raster_test {

using Trace = std::vector<platform::TraceEntry>;

inline Trace calls_named(const Trace& trace, const std::string& call) {
  Trace found;
  for (const platform::TraceEntry& entry : trace)
    if (entry.call == call) found.push_back(entry);
  return found;
}

// The handles OpenFile gave in `style`, in the order it was called.
inline std::vector<std::int64_t> files_opened(const Trace& trace, unsigned style) {
  std::vector<std::int64_t> files;
  for (const platform::TraceEntry& entry : calls_named(trace, "OpenFile"))
    if (entry.args.at(0) == style) files.push_back(entry.result);
  return files;
}

// (bytes asked, bytes done) of each ReadFile or WriteFile on `file`.
inline std::vector<std::pair<std::int64_t, std::int64_t>> transfers(const Trace& trace,
                                                                    const std::string& call,
                                                                    std::int64_t file) {
  std::vector<std::pair<std::int64_t, std::int64_t>> found;
  for (const platform::TraceEntry& entry : calls_named(trace, call))
    if (entry.args.at(0) == file) found.push_back({entry.args.at(1), entry.args.at(2)});
  return found;
}

inline std::vector<std::int64_t> closed_handles(const Trace& trace) {
  std::vector<std::int64_t> closed;
  for (const platform::TraceEntry& entry : calls_named(trace, "CloseHandle"))
    closed.push_back(entry.args.at(0));
  return closed;
}

}  // namespace raster_test
