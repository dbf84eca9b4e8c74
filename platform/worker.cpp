/*
 * Starts threads with the interruptions blocked and counts the processors open to the process. The
 * mask is changed only around the thread's construction and put back even when that fails.
 */
#include "platform/worker.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <new>
#include <system_error>
#include <utility>

namespace quill {
bool StartWorker(std::jthread& worker,
                 std::function<void(std::stop_token)> work) {
  // A new thread takes the signal mask of the thread that starts it.
  sigset_t interruptions, before;
  sigemptyset(&interruptions);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&interruptions, s);
  ::pthread_sigmask(SIG_BLOCK, &interruptions, &before);
  bool started = true;
  try {
    // A thread that `worker` already holds is stopped and joined here, after the new one has
    // started.
    worker = std::jthread(std::move(work));
  } catch (const std::system_error&) {
    started = false;
  } catch (const std::bad_alloc&) {
    started = false;
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

int UsableCores() {
  cpu_set_t cpus;
  // A kernel mask larger than cpu_set_t fails this call, which then counts as one processor.
  if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  int count = CPU_COUNT(&cpus);
  return count > 0 ? count : 1;
}

}  // namespace quill
