/*
 * Starts real threads and asks the system for signal masks, thread counts and processor affinity
 * to check StartWorker and UsableCores.
 */
#include "platform/worker.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>

#include "testing/one_processor.h"
#include "testing/threads.h"

namespace quill {
namespace {

// The null new set makes the call only read the calling thread's mask, so the answer depends on
// which thread asks.
bool Blocked(int signal) {
  sigset_t mask;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

TEST(WorkerTest, InterruptionsReachOnlyTheStartingThread) {
  ASSERT_FALSE(Blocked(SIGINT));
  // Each flag starts at the value the test rejects, so a worker that skipped its checks fails.
  std::atomic<bool> int_blocked{false}, term_blocked{false}, segv_blocked{true};
  std::jthread worker;
  ASSERT_TRUE(StartWorker(worker, [&](std::stop_token) {
    int_blocked = Blocked(SIGINT);
    term_blocked = Blocked(SIGTERM);
    segv_blocked = Blocked(SIGSEGV);
  }));
  worker.join();
  EXPECT_TRUE(int_blocked);
  EXPECT_TRUE(term_blocked);
  EXPECT_FALSE(segv_blocked);  // a fault is the faulting thread's own
  EXPECT_FALSE(Blocked(SIGINT));
  EXPECT_FALSE(Blocked(SIGTERM));
}

TEST(WorkerTest, DestroyingTheWorkerStopsItAndWaitsForIt) {
  const int threads = ThreadsAtRest();
  std::atomic<bool> ended{false};
  {
    std::jthread worker;
    ASSERT_TRUE(StartWorker(worker, [&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::yield();
      // Set only after a stop request, so true past the scope means the destructor both asked and
      // waited.
      ended = true;
    }));
    EXPECT_EQ(ProcessThreads(), threads + 1);
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(ThreadsBackTo(threads));
}

TEST(WorkerTest, UsableCoresFollowsTheAffinity) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(UsableCores(), CPU_COUNT(&all));
  {
    OneProcessor one;
    ASSERT_TRUE(one.held);
    EXPECT_EQ(UsableCores(), 1);
  }
  // The count must rise again with the affinity, so a value kept from the narrowed scope would
  // fail on several processors.
  EXPECT_EQ(UsableCores(), CPU_COUNT(&all));
}

}  // namespace
}  // namespace quill
