/*
 * Reads the counts straight from the tables, so no separate tally needs updating.
 */
#include "platform/layer.h"
#include "platform/linux/gdi_objects.h"
#include "platform/linux/open_files.h"

namespace platform {

LiveHandles live_handles() {
  return LiveHandles{layer::device_contexts().size(), layer::dib_sections().size(),
                     layer::open_files().size()};
}

}  // namespace platform
