// GetTempPathA: the user's own temporary directory, copied only when it fits the caller's buffer.
#include <cstring>
#include <optional>
#include <string>

#include "platform/layer/files/private_temp_dir.h"
#include "platform/layer/runtime/trace_record.h"
#include "platform/win32.h"

namespace platform {

DWORD GetTempPathA(DWORD length, char* buffer) {
  const std::optional<std::string> dir = layer::temp_directory();
  DWORD result = 0;
  if (dir) {
    const std::size_t needed = dir->size() + 1;  // with the terminator
    if (buffer == nullptr || needed > length) {
      result = static_cast<DWORD>(needed);  // as Win32: the buffer stays untouched
    } else {
      std::memcpy(buffer, dir->c_str(), needed);
      result = static_cast<DWORD>(dir->size());
    }
  }
  layer::record_call("GetTempPathA", {length}, result,
                     dir ? std::string_view(*dir) : std::string_view());
  return result;
}

}  // namespace platform
