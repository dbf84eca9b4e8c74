#include "count/background_count.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/worker.h"

namespace quill {
namespace {

// Takes the pool's chunks one after another until none is left or a stop is
// asked for. Refused memory ends the chunk as the single pass would end;
// nothing is thrown out of the thread.
void CountTasks(CountWork& work, CountWorker& worker, std::stop_token stop) {
  while (!stop.stop_requested()) {
    const size_t at = work.next_task.fetch_add(1, std::memory_order_relaxed);
    if (at >= work.tasks.size()) break;
    const CountTask task = work.tasks[at];
    CountJob& job = *work.jobs[static_cast<size_t>(task.job)];
    ChunkResult& result = job.chunks[static_cast<size_t>(task.piece)];
    try {
      if (!worker.started) {
        StartCounting(worker.counter, work.not_points, worker.seen);
        worker.started = true;
      }
      const ChunkRange range =
          PieceRange(job.list, worker.reader, job.size, job.split, task.piece);
      result = CountChunk(job.list, worker.reader, range, worker.counter, stop);
    } catch (const std::bad_alloc&) {
      if (worker.reader.state != FileState::kClosed) {
        CloseTextFile(worker.reader);
      }
      worker.io.pending_error = 0;
      result = {};
      result.counted = true;
      result.counts.out_of_memory = true;
    }
  }
}

// The pieces of a list of `size` bytes: one a `min_chunk_bytes`, at most
// `most`, at least one.
int PiecesOf(int64_t size, const CountPoolShape& shape, int most) {
  const int64_t pieces = size / shape.min_chunk_bytes;
  return static_cast<int>(std::clamp<int64_t>(pieces, 1, most));
}

// The work for `lists` on at most `most` threads; null when no list reads a
// regular file.
std::unique_ptr<CountWork> MakeWork(std::span<const TextFile* const> lists,
                                    const std::vector<Str30>& not_points,
                                    const CountPoolShape& shape, int most) {
  auto work = std::make_unique<CountWork>();
  work->not_points = not_points;
  FileSystem* files = nullptr;
  for (const TextFile* list : lists) {
    auto job = std::make_unique<CountJob>(*list->files);
    FileStatus status;
    if (!ReadAgainOnOwnHandle(*list, job->list) ||
        job->list.files->StatHandle(job->list.handle, status) != 0) {
      work->jobs.push_back(nullptr);
      continue;
    }
    job->size = status.size;
    job->split.pieces = PiecesOf(status.size, shape, most);
    job->chunks.resize(static_cast<size_t>(job->split.pieces));
    for (int piece = 0; piece < job->split.pieces; ++piece) {
      work->tasks.push_back({static_cast<int>(work->jobs.size()), piece});
    }
    files = job->list.files;
    work->jobs.push_back(std::move(job));
  }
  if (work->tasks.empty()) return nullptr;
  // The biggest pieces first, so that the last to end are small ones.
  std::stable_sort(work->tasks.begin(), work->tasks.end(),
                   [&](const CountTask& a, const CountTask& b) {
                     const CountJob& x = *work->jobs[size_t(a.job)];
                     const CountJob& y = *work->jobs[size_t(b.job)];
                     return x.size / x.split.pieces > y.size / y.split.pieces;
                   });
  const size_t threads = std::min(work->tasks.size(), size_t(most));
  for (size_t i = 0; i < threads; ++i) {
    work->workers.push_back(std::make_unique<CountWorker>(*files));
  }
  return work;
}

}  // namespace

BackgroundCount::~BackgroundCount() {
  for (std::jthread& thread : threads) thread.request_stop();
}

bool StartBackgroundCount(BackgroundCount& count,
                          std::span<const TextFile* const> lists,
                          const std::vector<Str30>& not_points,
                          const CountPoolShape& shape) {
  const int most = CountThreadsFor(UsableCores(), shape.max_threads);
  if (most < 1) return false;
  // Without the memory for the work, the lists are counted the other way.
  try {
    count.work = MakeWork(lists, not_points, shape, most);
    if (count.work) count.threads.reserve(count.work->workers.size());
  } catch (const std::bad_alloc&) {
    count.work.reset();
  }
  if (!count.work) return false;
  CountWork* work = count.work.get();
  for (const std::unique_ptr<CountWorker>& each : work->workers) {
    CountWorker* worker = each.get();
    std::jthread thread;
    if (!StartWorker(thread, [work, worker](std::stop_token stop) {
          CountTasks(*work, *worker, stop);
        })) {
      break;  // the threads started take every chunk
    }
    count.threads.push_back(std::move(thread));
  }
  if (count.threads.empty()) {
    count.work.reset();
    return false;
  }
  return true;
}

bool CountsList(const BackgroundCount& count, int index) {
  return count.work && index >= 0 &&
         static_cast<size_t>(index) < count.work->jobs.size() &&
         count.work->jobs[static_cast<size_t>(index)] != nullptr;
}

const CountJob& FinishBackgroundCount(BackgroundCount& count, int index) {
  for (std::jthread& thread : count.threads) {
    if (thread.joinable()) thread.join();
  }
  CountWork& work = *count.work;
  if (!work.summed) {
    for (const std::unique_ptr<CountJob>& job : work.jobs) {
      if (!job) continue;
      const ChunkTotal total = SumChunks(job->chunks);
      job->counts = total.counts;
      CloseTextFile(job->list);
      if (total.read_failed) {
        job->list.read_failed = true;
        job->list.failure = total.failure;
      }
    }
    work.summed = true;
  }
  return *work.jobs[static_cast<size_t>(index)];
}

}  // namespace quill
