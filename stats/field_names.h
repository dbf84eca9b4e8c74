// The names of a statistics record's counts, as the CSV header and the
// warnings about damaged lines spell them.
#pragma once

#include "report/stat_record.h"

namespace quill {

// One name per count, indexed by StatField.
inline constexpr const char* kStatFieldNames[kStatFieldCount] = {
    "nodes_old", "nodes_new",       "points_old",      "points_new", "deleted",
    "new",       "real_points_old", "real_points_new", "changed"};

}  // namespace quill
