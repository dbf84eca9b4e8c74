#include "count/background_count.h"

#include <utility>

#include "platform/worker.h"

namespace quill {

bool StartBackgroundCount(BackgroundCount& count, const TextFile& list,
                          const std::vector<Str30>& not_points) {
  if (UsableCores() < 2) return false;
  auto job = std::make_unique<CountJob>(*list.files);
  if (!ReadAgainOnOwnHandle(list, job->list)) return false;
  job->not_points = not_points;
  CountJob* work = job.get();
  count.job = std::move(job);
  bool started = StartWorker(count.thread, [work](std::stop_token stop) {
    work->counts =
        CountPointlist(work->list, work->not_points, work->seen, stop);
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
