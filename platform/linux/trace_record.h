// How the layer's calls add themselves to the trace of platform/layer.h while one is running.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace platform::layer {

void record_call(const char* call, std::initializer_list<std::int64_t> args, std::int64_t result,
                 std::string text = {});

}  // namespace platform::layer
