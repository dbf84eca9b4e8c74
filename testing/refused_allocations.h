// Test support: the system refusing memory, as under `ulimit -v`, for the
// tests that show how quill stops then. While a RefusedAllocations lives,
// every allocation through operator new of at least its size, on any
// thread, throws std::bad_alloc. The test programs' own operator new
// (testing/refused_allocations.cpp, built into each of them) does the
// refusing; quill's libraries never link it.
#pragma once

#include <cstddef>

namespace quill {

// Whether this test program can refuse: ThreadSanitizer's runtime brings
// an operator new of its own that no program may replace, so there the
// refusing is left out and the tests that need it are skipped.
#if defined(__SANITIZE_THREAD__)
#define QUILL_REFUSES_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUILL_REFUSES_ALLOCATIONS 0
#endif
#endif
#ifndef QUILL_REFUSES_ALLOCATIONS
#define QUILL_REFUSES_ALLOCATIONS 1
#endif
inline constexpr bool kAllocationsCanBeRefused = QUILL_REFUSES_ALLOCATIONS;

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
