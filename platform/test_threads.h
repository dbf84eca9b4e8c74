// Test support: the threads of this process, as the system lists them, to
// see that no thread outlives the work that started it.
#pragma once

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace quill {

// The threads of this process now (the entries of /proc/self/task).
inline int ProcessThreads() {
  std::error_code error;
  int count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/task", error), end;
       !error && it != end; it.increment(error)) {
    ++count;
  }
  return count;
}

// True once the process has `count` threads again; a thread that was just
// joined may stay listed a moment longer, so this waits up to five seconds.
inline bool ThreadsBackTo(int count) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ProcessThreads() != count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace quill
