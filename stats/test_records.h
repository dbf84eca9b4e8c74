// Test support: statistics records built from their counts.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "report/stat_record.h"

namespace quill {

// A record from its counts in the order of the file: nodes, points,
// deleted, new, real points, changed (each old/new where there are two).
inline StatRecord MakeRecord(std::string_view date,
                             const std::vector<int64_t>& values) {
  StatRecord record;
  Assign(record.date_text, date);
  for (int i = 0; i < kStatFieldCount; ++i) record.values[i] = values[i];
  return record;
}

}  // namespace quill
