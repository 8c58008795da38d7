// HandleTable: the live objects of one kind, found by handle number. Objects are kept by value in
// the table; a pointer to one stays valid until that object is erased.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "platform/layer/runtime/handle_numbers.h"

namespace platform::layer {

template <class Object>
class HandleTable {
 public:
  // Stores the object under a fresh handle number and gives the number.
  std::int64_t add(Object object) {
    const std::int64_t number = next_handle_number();
    objects_.emplace(number, std::move(object));
    return number;
  }

  Object* find(std::int64_t number) {
    const auto it = objects_.find(number);
    return it == objects_.end() ? nullptr : &it->second;
  }
  Object* find(const void* handle) { return find(number_of(handle)); }

  bool erase(std::int64_t number) { return objects_.erase(number) == 1; }

  int size() const { return static_cast<int>(objects_.size()); }

  // How many of the objects `match` holds for.
  template <class Match>
  int count_if(Match match) const {
    int count = 0;
    for (const auto& entry : objects_) count += match(entry.second) ? 1 : 0;
    return count;
  }

 private:
  std::unordered_map<std::int64_t, Object> objects_;
};

}  // namespace platform::layer
