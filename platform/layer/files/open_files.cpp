/*
 * One table, built on the first call, serves every later caller.
 */
#include "platform/layer/files/open_files.h"

namespace platform::layer {

HandleTable<BufferedFile>& open_files() {
  static HandleTable<BufferedFile> table;
  return table;
}

}  // namespace platform::layer
