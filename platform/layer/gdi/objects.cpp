/*
 * Holds the two handle tables as function-local statics, built on first use and shared by all
 * callers.
 */
#include "platform/layer/gdi/objects.h"

namespace platform::layer {

HandleTable<DeviceContext>& device_contexts() {
  static HandleTable<DeviceContext> table;
  return table;
}

HandleTable<DibSection>& dib_sections() {
  static HandleTable<DibSection> table;
  return table;
}

}  // namespace platform::layer
