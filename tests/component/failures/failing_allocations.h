// A hook in this test program's operator new: within a FailingAllocations scope, the n-th
// allocation throws std::bad_alloc, as it would when memory runs out at that point. Counting every
// allocation lets a test walk the failure through each point of a call in turn.
#pragma once

#include <cstddef>

namespace failures_test {

class FailingAllocations {
 public:
  // The `nth` allocation from now on (1 is the next one) fails; later ones succeed again.
  explicit FailingAllocations(long nth);
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;

  // Whether the failure was reached.
  bool failed() const;
};

}  // namespace failures_test
