#include "count/background_count.h"

#include <new>
#include <utility>

#include "platform/worker.h"

namespace quill {

bool StartBackgroundCount(BackgroundCount& count, const TextFile& list,
                          const std::vector<Str30>& not_points) {
  if (UsableCores() < 2) return false;
  // Without the memory for a job, the list is counted the other way.
  std::unique_ptr<CountJob> job;
  try {
    job = std::make_unique<CountJob>(*list.files);
    job->not_points = not_points;
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!ReadAgainOnOwnHandle(list, job->list)) return false;
  CountJob* work = job.get();
  count.job = std::move(job);
  bool started = StartWorker(count.thread, [work](std::stop_token stop) {
    // The count says when its memory was refused; nothing is thrown out of
    // the thread.
    try {
      work->counts =
          CountPointlist(work->list, work->not_points, work->seen, stop);
    } catch (const std::bad_alloc&) {
      work->counts = {};
      work->counts.out_of_memory = true;
    }
    CloseTextFile(work->list);
  });
  if (!started) {
    CloseTextFile(count.job->list);
    count.job.reset();
  }
  return started;
}

const CountJob& FinishBackgroundCount(BackgroundCount& count) {
  if (count.thread.joinable()) count.thread.join();
  return *count.job;
}

}  // namespace quill
