#include "platform/layer/runtime/handle_numbers.h"

namespace platform::layer {

std::int64_t next_handle_number() {
  // Numbers start after the stock bitmap's, so it is never handed out twice.
  static std::int64_t next = stock_bitmap_number + 1;
  return next++;
}

}  // namespace platform::layer
