// What a Windows test needs of the Unix side when it runs under Wine: whether it does, the Unix
// name of a file, and a Unix command run to its end (Wine starts a Unix program given to
// CreateProcessW, but gives no handle to wait on: the command leaves a mark file when it is done).
// Wine 8's CreateSymbolicLinkW reports success and makes nothing, so a test makes its symbolic
// links with the Unix ln.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace wine_unix {

using UnixName = char*(__cdecl*)(const wchar_t*);

inline UnixName unix_name_function() {
  return reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
}

inline bool under_wine() {
  return unix_name_function() != nullptr;
}

inline std::optional<std::string> unix_path(const std::wstring& path) {
  const UnixName name = unix_name_function();
  char* unix = name != nullptr ? name(path.c_str()) : nullptr;
  if (unix == nullptr) return std::nullopt;
  std::string result = unix;
  ::HeapFree(::GetProcessHeap(), 0, unix);
  return result;
}

// Runs `command` with /bin/sh; its standard output, or nullopt when it did not finish in 10 s.
// `scratch` is a Windows directory for the output and the mark.
inline std::optional<std::string> run(const std::string& command, const std::wstring& scratch) {
  const std::wstring out = scratch + L"\\unix-out.txt";
  const std::wstring done = scratch + L"\\unix-done";
  ::DeleteFileW(out.c_str());
  ::DeleteFileW(done.c_str());
  const std::optional<std::string> unix_out = unix_path(out);
  const std::optional<std::string> unix_done = unix_path(done);
  if (!unix_out || !unix_done) return std::nullopt;
  const std::string script = command + " > '" + *unix_out + "' 2>&1; touch '" + *unix_done + "'";
  std::wstring line = L"sh -c \"";
  for (const char c : script) {
    if (c == '"') line += L'\\';
    line += static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  line += L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return std::nullopt;
  if (process.hThread != nullptr) ::CloseHandle(process.hThread);
  if (process.hProcess != nullptr) ::CloseHandle(process.hProcess);
  for (int waited = 0; waited < 1000; ++waited) {
    if (::GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES) {
      std::ifstream in(std::filesystem::path(out), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }
    ::Sleep(10);
  }
  return std::nullopt;
}

}  // namespace wine_unix
