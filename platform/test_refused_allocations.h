// Test support: the system refusing memory, as under `ulimit -v`, for the
// tests that show how quill stops then. While a RefusedAllocations lives,
// every allocation through operator new of at least its size, on any
// thread, throws std::bad_alloc. The test program's own operator new
// (platform/refused_allocations_test.cpp) does the refusing; quill's
// library never links it.
#pragma once

#include <cstddef>

namespace quill {

// Refuses allocations of `bytes` and more from its making to its end.
class RefusedAllocations {
 public:
  explicit RefusedAllocations(size_t bytes);
  ~RefusedAllocations();
  RefusedAllocations(const RefusedAllocations&) = delete;
  RefusedAllocations& operator=(const RefusedAllocations&) = delete;

  // How many allocations were refused so far.
  static size_t Refusals();
};

}  // namespace quill
