// The counts of a run, as the report's totals and the statistics record
// show them.
#pragma once

#include <cstdint>

namespace quill {

// The nine counters of a run.
struct RunCounters {
  int64_t nodes_old = 0, nodes_new = 0;
  int64_t points_old = 0, points_new = 0;
  int64_t real_points_old = 0, real_points_new = 0;
  int64_t new_count = 0, deleted_count = 0, changed_count = 0;
};

}  // namespace quill
