/*
 * Counts the entries of the three handle tables at the moment of the call.
 */
#include "platform/layer.h"
#include "platform/layer/files/open_files.h"
#include "platform/layer/gdi/objects.h"

namespace platform {

LiveHandles live_handles() {
  return LiveHandles{layer::device_contexts().size(), layer::dib_sections().size(),
                     layer::open_files().size()};
}

}  // namespace platform
