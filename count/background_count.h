// The counting of the regular lists beside the comparison, on a small pool
// of threads: each list is cut into chunks (count/chunked_count.h), and the
// threads take the chunks of all lists from one queue, the biggest first.
// Each list is read through a descriptor of its own on the file the
// comparison reads; each thread has its own buffer, I/O context, copy of the
// NOTPOINT names and set of names, kept from chunk to chunk.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "count/chunked_count.h"
#include "count/count_pass.h"
#include "count/seen_names.h"
#include "platform/fixed_str.h"
#include "platform/text_file.h"

namespace quill {

// The most threads the pool takes, however many processors there are: past
// it the comparison, on the run's own thread, is the longer part anyway.
inline constexpr int kMaxCountThreads = 6;

// The threads the pool takes on `cores` processors, at most `max_threads`:
// none on one processor, where they would only take turns with the
// comparison; else one fewer than the processors, but two at least, so that
// on two processors the two lists are counted side by side, each beside the
// comparison, as the scheduler shares them out.
inline int CountThreadsFor(int cores, int max_threads) {
  if (cores < 2) return 0;
  const int spare = cores - 1 < 2 ? 2 : cores - 1;
  return spare < max_threads ? spare : max_threads;
}

// A list is cut into pieces of at least these many bytes: a smaller list is
// one chunk, counted by one thread.
inline constexpr int64_t kMinChunkBytes = 4 << 20;

// One list the pool counts.
struct CountJob {
  // A job on the file system `files` of the list it counts.
  explicit CountJob(FileSystem& files) : io(files) {}

  IoContext io;       // the list's own: the run's failures never silence it
  TextFile list{io};  // the list again, on its own descriptor; after the
                      // count, a read failure of it (`read_failed`, `failure`)
  int64_t size = 0;   // its bytes when the count began
  ChunkSplit split;
  std::vector<ChunkResult> chunks;  // one for each piece, in the list's order
  ListCounts counts;                // the sum, once the count has ended
};

// The working space of one thread of the pool, kept over the chunks it takes.
struct CountWorker {
  explicit CountWorker(FileSystem& files) : io(files) {}

  IoContext io;
  TextFile reader{io};
  SeenNames seen;
  LineCounter counter;
  bool started = false;  // `counter` has its NOTPOINT names
};

// One chunk to count: piece `piece` of job `job`.
struct CountTask {
  int job = 0;
  int piece = 0;
};

// What the pool's threads share, which outlives them.
struct CountWork {
  std::vector<std::unique_ptr<CountJob>> jobs;  // null for a list not counted
  std::vector<std::unique_ptr<CountWorker>> workers;
  std::vector<CountTask> tasks;  // the biggest first
  std::vector<Str30> not_points;
  std::atomic<size_t> next_task{0};
  bool summed = false;
};

// How the pool cuts and counts its lists; the defaults are the run's.
struct CountPoolShape {
  int max_threads = kMaxCountThreads;
  int64_t min_chunk_bytes = kMinChunkBytes;
};

// The lists counted in the background. The work is declared before the
// threads, so that destroying the pool first stops and waits for every
// thread and only then frees what they worked on.
struct BackgroundCount {
  BackgroundCount() = default;
  BackgroundCount(const BackgroundCount&) = delete;
  BackgroundCount& operator=(const BackgroundCount&) = delete;
  // Asks every thread to stop before the first is waited for.
  ~BackgroundCount();

  std::unique_ptr<CountWork> work;
  std::vector<std::jthread> threads;
};

// Starts counting, from its first byte, each of `lists` that reads a regular
// file, on the threads that CountThreadsFor gives for the usable processors
// (and `shape`'s most); `not_points` as for CountPointlist. False, with nothing
// started, when no list reads a regular file, when the process may run on one
// processor only (a thread would only take turns with the comparison), or
// when no thread, descriptor or memory for the work is to be had.
bool StartBackgroundCount(BackgroundCount& count,
                          std::span<const TextFile* const> lists,
                          const std::vector<Str30>& not_points,
                          const CountPoolShape& shape = {});

// Whether list `index` of those given to StartBackgroundCount is counted.
bool CountsList(const BackgroundCount& count, int index);

// Waits for the count to end and gives the job of list `index`, counted:
// the counts, and in its list a read failure (`read_failed`, `failure`).
const CountJob& FinishBackgroundCount(BackgroundCount& count, int index);

}  // namespace quill
