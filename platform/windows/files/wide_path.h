// The component names its files in the system's ANSI code page; the file services take UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::windows {

// nullopt when the bytes are no text of the ANSI code page.
std::optional<std::wstring> wide_path(std::string_view ansi_path);

}  // namespace platform::windows
