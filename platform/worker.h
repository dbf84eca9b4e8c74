// Threads that work beside the run's own thread.
#pragma once

#include <functional>
#include <stop_token>
#include <thread>

namespace quill {

// Starts `work` on a thread of its own, held in `worker`, whose destruction
// asks it to stop and waits for it. The interruptions (SIGINT, SIGQUIT,
// SIGTERM, SIGHUP) are blocked on that thread, so that they reach the run's
// thread. False, with `worker` left empty, when no thread could be started.
bool StartWorker(std::jthread& worker,
                 std::function<void(std::stop_token)> work);

// The processors this process may run on; at least 1.
int UsableCores();

}  // namespace quill
