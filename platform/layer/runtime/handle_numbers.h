// Handle numbers: every handle the layer makes (contexts, bitmaps, files, windows) is the next
// number of the process, cast to the handle's pointer type. Numbers are never reused, so a stale
// handle is simply not found in any table, and one number belongs to one kind only.
#pragma once

#include <cstdint>

namespace platform::layer {

// The one stock bitmap that every new memory context holds; it is not a live bitmap.
constexpr std::int64_t stock_bitmap_number = 1;

std::int64_t next_handle_number();

// Where a new display starts its Display::changes() count: a handle number in the high half, so
// that no two displays of the process count through the same values.
inline std::uint64_t first_change_count() {
  return static_cast<std::uint64_t>(next_handle_number()) << 32;
}

inline std::int64_t number_of(const void* handle) {
  return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(handle));
}

template <class Handle>
Handle handle_from_number(std::int64_t number) {
  return reinterpret_cast<Handle>(static_cast<std::intptr_t>(number));
}

}  // namespace platform::layer
