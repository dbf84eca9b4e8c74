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

// The threads of this process with the runtime's own helpers started: a
// sanitizer starts one at the first thread the process makes, so a thread
// is made and joined first, and the count taken once it holds still.
inline int ThreadsAtRest() {
  std::thread([] {}).join();
  int count = ProcessThreads();
  for (int still = 0, round = 0; still < 3 && round < 1000; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const int now = ProcessThreads();
    still = now == count ? still + 1 : 0;
    count = now;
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
