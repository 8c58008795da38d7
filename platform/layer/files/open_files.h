// The files opened by OpenFile, by handle number.
#pragma once

#include "platform/layer/files/buffered_file.h"
#include "platform/layer/runtime/handle_table.h"

namespace platform::layer {

HandleTable<BufferedFile>& open_files();

}  // namespace platform::layer
