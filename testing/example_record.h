// Test support: the record of an example day, as a statistics file holds it
// without its line end: 12/19/00 with 120/121 nodes, 1500/1510 points, 3
// deleted, 13 new, 900/905 real points and 7 changed.
#pragma once

#include "report/run_counters.h"

namespace quill {

// The example day's record, its fields behind their marks 1-8 and 11.
inline constexpr char kExampleRecordLine[] =
    "12/19/00\x01"
    "120\x02"
    "121\x03"
    "1500\x04"
    "1510\x05"
    "3\x06"
    "13\x07"
    "900\x08"
    "905\x0B"
    "7";

// The counters of the example day's run.
inline RunCounters ExampleCounters() {
  RunCounters c;
  c.nodes_old = 120;
  c.nodes_new = 121;
  c.points_old = 1500;
  c.points_new = 1510;
  c.deleted_count = 3;
  c.new_count = 13;
  c.real_points_old = 900;
  c.real_points_new = 905;
  c.changed_count = 7;
  return c;
}

}  // namespace quill
