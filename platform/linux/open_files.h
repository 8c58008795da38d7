// The files opened by OpenFile, by handle number.
#pragma once

#include "platform/linux/buffered_file.h"
#include "platform/linux/handle_table.h"

namespace platform::layer {

HandleTable<BufferedFile>& open_files();

}  // namespace platform::layer
