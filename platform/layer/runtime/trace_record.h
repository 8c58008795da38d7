// How the layer's calls add themselves to the trace of platform/layer.h while one is running. The
// text is copied only then, so that a call that has made its object never fails for want of
// memory for a trace nobody records.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace platform::layer {

// Whether a trace is recording: the file calls' inline writes (platform/win32.h) stay shut then.
bool trace_recording();

void record_call(const char* call, std::initializer_list<std::int64_t> args, std::int64_t result,
                 std::string_view text = {});

}  // namespace platform::layer
