/*
 * Keeps one process-wide list of calls, which record_call() adds to only between start_trace() and
 * stop_trace(). Starting drops entries that were never collected, and stopping moves the list out
 * to the caller.
 */
#include <string>
#include <utility>

#include "platform/layer.h"
#include "platform/layer/runtime/handle_numbers.h"
#include "platform/layer/runtime/trace_record.h"
#include "platform/win32.h"

namespace platform {
namespace {

struct Trace {
  bool recording = false;
  std::vector<TraceEntry> entries;
};

Trace& trace() {
  static Trace the_trace;
  return the_trace;
}

}  // namespace

std::int64_t handle_id(const void* handle) {
  return layer::number_of(handle);
}

void start_trace() {
  trace().entries.clear();
  trace().recording = true;
  file_write_window = {};  // every write is recorded from now on
}

std::vector<TraceEntry> stop_trace() {
  trace().recording = false;
  // Leaves an empty list behind, so a second stop without a new start returns no entries.
  return std::exchange(trace().entries, {});
}

}  // namespace platform

namespace platform::layer {

bool trace_recording() {
  return trace().recording;
}

void record_call(const char* call, std::initializer_list<std::int64_t> args, std::int64_t result,
                 std::string_view text) {
  if (!trace().recording) return;
  trace().entries.push_back(
      TraceEntry{call, std::vector<std::int64_t>(args), result, std::string(text)});
}

}  // namespace platform::layer
