// The counting of one regular list on a thread of its own, beside the
// comparison: its own descriptor on the file the comparison reads, its own
// buffer and I/O context, its own copy of the NOTPOINT names and its own set
// of names.
#pragma once

#include <memory>
#include <thread>
#include <vector>

#include "count/count_pass.h"
#include "count/seen_names.h"
#include "platform/fixed_str.h"
#include "platform/text_file.h"

namespace quill {

// Everything a counting thread works on; it shares nothing else.
struct CountJob {
  IoContext io;       // the thread's own: the run's failures never silence it
  TextFile list{io};  // the list again from its first byte, by positioned reads
  std::vector<Str30> not_points;
  SeenNames seen;
  ListCounts counts;
};

// One list counted in the background. The job is declared before the
// thread, so that destroying the count first stops and waits for the thread
// and only then frees what it worked on.
struct BackgroundCount {
  std::unique_ptr<CountJob> job;
  std::jthread thread;
};

// Starts counting the regular file that `list` reads, from its first byte,
// on a thread of its own; `not_points` as for CountPointlist. False, with
// nothing started, when `list` reads no regular file, when the process may
// run on one processor only (a thread would only take turns with the
// comparison), or when no thread or descriptor is to be had.
bool StartBackgroundCount(BackgroundCount& count, const TextFile& list,
                          const std::vector<Str30>& not_points);

// Waits for the count to end and gives its job: the counts, and in its list
// a read failure (`read_failed`, `failure`).
const CountJob& FinishBackgroundCount(BackgroundCount& count);

// Asks the thread to stop and waits for it: nothing of it runs afterwards.
// Does nothing when no count runs.
void StopBackgroundCount(BackgroundCount& count);

}  // namespace quill
