// What every benchmark that stores a form's pair needs: a private store, the pattern picture whose
// stored pair is as large as such a form's gets, and the steps of a life-sized effect. Plain C++
// and the system's environment, so that the Windows build's benchmark (run under Wine) uses them
// too.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "component/TTwirlix.h"
#include "platform/surface.h"

namespace bench {

// A private store, removed at the end; the component takes the temporary directory ($TMPDIR, or
// TMP on Windows) when it is made.
class PrivateStore {
 public:
  PrivateStore() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate = base / ("twirlix-bench-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) path_ = candidate.string();
    }
    if (const char* old = std::getenv(variable)) previous_ = old;
    set(path_.c_str());
  }
  ~PrivateStore() {
    set(previous_.empty() ? nullptr : previous_.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateStore(const PrivateStore&) = delete;
  PrivateStore& operator=(const PrivateStore&) = delete;

  // The store as the component names it: its path and a separator.
  std::string dir() const { return path_ + separator; }

 private:
#ifdef _WIN32
  static constexpr const char* variable = "TMP";
  static constexpr const char* separator = "\\";
  static void set(const char* value) {
    _putenv_s(variable, value != nullptr ? value : "");
  }
#else
  static constexpr const char* variable = "TMPDIR";
  static constexpr const char* separator = "/";
  static void set(const char* value) {
    if (value != nullptr) {
      setenv(variable, value, 1);
    } else {
      unsetenv(variable);
    }
  }
#endif

  std::string path_;
  std::string previous_;
};

// Every pixel its own blue and green, and red their exclusive or: a fine pattern, whose stored
// pair is as large as such a form's gets.
inline platform::Surface pattern_picture(int width, int height) {
  platform::Surface s(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      s.set_pixel(x, y,
                  platform::Color{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                  static_cast<std::uint8_t>(x ^ y)});
  return s;
}

// Both effects in steps of `step` pixels and 0.2856 radians: a life of a few dozen frames.
inline void set_life_steps(TTwirlix& twirlix, std::int32_t step) {
  twirlix.SetWdminCreate(static_cast<std::uint16_t>(step));
  twirlix.SetDobwdCreate(step);
  twirlix.SetDobygCreate(0.2856);
  twirlix.SetWdminClose(static_cast<std::uint16_t>(step));
  twirlix.SetDobwdClose(step);
  twirlix.SetDobygClose(0.2856);
}

}  // namespace bench
