// Test support: the calling thread held to one processor while in scope.
#pragma once

#include <sched.h>

namespace quill {

// Holds the calling thread to the first processor it may use, and gives it
// back all of them at the end of the scope.
struct OneProcessor {
  cpu_set_t before;
  bool held = false;

  OneProcessor() {
    if (::sched_getaffinity(0, sizeof before, &before) != 0) return;
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    held = ::sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneProcessor() {
    if (held) ::sched_setaffinity(0, sizeof before, &before);
  }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;
};

}  // namespace quill
