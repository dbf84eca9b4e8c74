#include "platform/worker.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <new>
#include <system_error>
#include <utility>

namespace quill {
namespace {

std::atomic<int> g_running_workers{0};

}  // namespace

bool StartWorker(std::jthread& worker,
                 std::function<void(std::stop_token)> work) {
  // A new thread takes the signal mask of the thread that starts it.
  sigset_t interruptions, before;
  sigemptyset(&interruptions);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&interruptions, s);
  ::pthread_sigmask(SIG_BLOCK, &interruptions, &before);
  bool started = true;
  try {
    g_running_workers.fetch_add(1);
    worker = std::jthread([work = std::move(work)](std::stop_token stop) {
      work(stop);
      g_running_workers.fetch_sub(1);
    });
  } catch (const std::system_error&) {
    g_running_workers.fetch_sub(1);
    started = false;
  } catch (const std::bad_alloc&) {
    g_running_workers.fetch_sub(1);
    started = false;
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

int RunningWorkers() { return g_running_workers.load(); }

int UsableCores() {
  cpu_set_t cpus;
  if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  int count = CPU_COUNT(&cpus);
  return count > 0 ? count : 1;
}

}  // namespace quill
