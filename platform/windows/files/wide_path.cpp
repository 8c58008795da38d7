/*
 * Converts in two passes over the same bytes: the first measures the UTF-16 length, the second
 * fills a string of exactly that size.
 */
#include "platform/windows/files/wide_path.h"

#include <climits>

#include "platform/windows/files/unique_handle.h"

namespace platform::windows {

std::optional<std::wstring> wide_path(std::string_view ansi_path) {
  // MultiByteToWideChar takes its length as an int and fails on 0.
  if (ansi_path.empty() || ansi_path.size() > INT_MAX) return std::nullopt;
  const int length = static_cast<int>(ansi_path.size());
  const int needed =
      ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi_path.data(), length, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  // With an explicit input length the count includes no terminator, so "a.b" gives 3.
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi_path.data(), length, wide.data(),
                            needed) != needed)
    return std::nullopt;
  return wide;
}

}  // namespace platform::windows
