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
  HandleTable() = default;
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Stores the object under a fresh handle number and gives the number.
  std::int64_t add(Object object) {
    const std::int64_t number = next_handle_number();
    objects_.emplace(number, std::move(object));
    return number;
  }

  // The last object found is kept at hand: a file written a record at a time is found once per
  // call, millions of times for one large picture.
  Object* find(std::int64_t number) {
    if (number == last_number_ && last_ != nullptr) return last_;
    const auto it = objects_.find(number);
    if (it == objects_.end()) return nullptr;
    last_number_ = number;
    last_ = &it->second;
    return last_;
  }
  Object* find(const void* handle) { return find(number_of(handle)); }

  bool erase(std::int64_t number) {
    if (number == last_number_) last_ = nullptr;
    return objects_.erase(number) == 1;
  }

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
  std::int64_t last_number_ = 0;
  Object* last_ = nullptr;  // the object of last_number_; pointers stay valid until erased
};

}  // namespace platform::layer
