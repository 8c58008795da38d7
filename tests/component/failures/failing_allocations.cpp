/*
 * Replaces the program's global operator new and delete with malloc and free, plus a countdown
 * which a FailingAllocations scope arms so that one chosen allocation throws.
 */
#include "tests/component/failures/failing_allocations.h"

#include <cstdlib>
#include <new>

namespace {

// Allocations left before the failing one; below 0 while no scope is armed.
long countdown = -1;
bool reached = false;

}  // namespace

void* operator new(std::size_t bytes) {
  // With nth = 3, two calls leave 1 and the third brings it to 0 and throws.
  if (countdown > 0 && --countdown == 0) {
    countdown = -1;
    reached = true;
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace failures_test {

FailingAllocations::FailingAllocations(long nth) {
  reached = false;
  countdown = nth;
}
FailingAllocations::~FailingAllocations() {
  countdown = -1;
}
bool FailingAllocations::failed() const {
  return reached;
}

}  // namespace failures_test
