/*
 * Puts the system's dynamic library calls behind one set of functions, with the Windows or the
 * dlopen half chosen at compile time. The handle from open is what symbol and close take; a failed
 * open gives null and a text in error. The system counts references, so each successful open needs
 * its own close, while is_loaded leaves the count as it was.
 */
#include "host/packages/shared_library.h"

#ifdef _WIN32

#include "platform/win32.h"

namespace host::shared_library {
namespace {

std::string last_error_text() {
  // Read first, since later system calls may overwrite the code.
  const DWORD code = ::GetLastError();
  char* text = nullptr;
  // The system allocates the buffer and stores its address in text, hence the cast and the
  // LocalFree below. Inserts are ignored because no arguments are passed for them.
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message =
      length != 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(code);
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

}  // namespace

void* open(const std::filesystem::path& file, std::string& error) {
  const HMODULE module =
      ::LoadLibraryExW(file.wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) error = last_error_text();
  return module;
}

bool is_loaded(const std::filesystem::path& file) {
  HMODULE module = nullptr;
  return ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, file.wstring().c_str(),
                              &module) != FALSE;
}

void* symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

void close(void* library) {
  ::FreeLibrary(static_cast<HMODULE>(library));
}

std::optional<std::string> host_apart_from_packages() {
  // This neither loads the DLL nor adds a reference; null means it is not in the process yet,
  // which gives nullopt. The address of this very function then identifies the module this code
  // lives in.
  const HMODULE packages_host = ::GetModuleHandleW(L"TwirlixHost.dll");
  HMODULE ours = nullptr;
  if (packages_host == nullptr ||
      !::GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&host_apart_from_packages), &ours) ||
      ours == packages_host)
    return std::nullopt;
  char name[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(ours, name, MAX_PATH);
  const std::filesystem::path path(std::string(name, length));
  return path.filename().string();
}

}  // namespace host::shared_library

#else

#include <dlfcn.h>

namespace host::shared_library {

void* open(const std::filesystem::path& file, std::string& error) {
  // Clears an error left by an earlier call.
  dlerror();
  void* const library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "unknown error";
  }
  return library;
}

bool is_loaded(const std::filesystem::path& file) {
  // RTLD_NOLOAD gives a handle only when the library is already present, but that handle counts as
  // a reference. Without the dlclose the library could not leave the process later.
  void* const present = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (present != nullptr) dlclose(present);
  return present != nullptr;
}

void* symbol(void* library, const char* name) {
  return dlsym(library, name);
}

void close(void* library) {
  dlclose(library);
}

std::optional<std::string> host_apart_from_packages() {
  return std::nullopt;
}

}  // namespace host::shared_library

#endif
