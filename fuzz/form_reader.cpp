// Any bytes as a text form file: the reader either makes a form or raises one of the host's
// filer errors with a line number; it never crashes, reads out of bounds or leaks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "component/twirlix_class.h"
#include "host/formfile/form_reader.h"
#include "host/dialogs/message_dlg_recorder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (register_twirlix_class(), true);
  (void)registered;
  const host::MessageDlgRecorder quiet;  // refused values are recorded, not printed
  try {
    host::read_form(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const host::EFilerError&) {
  }
  return 0;
}
