// The statistics history as a line chart in a self-contained SVG document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/stat_record.h"

namespace quill {

// An SVG document charting the records as small multiples over one time
// axis, each record placed by its date (see stats/time_axis.h), gaps in the
// history shaded with the lines broken across them, under the title
// `title`: a panel each for the nodes, the points and the real points of
// the new lists, and one for the points deleted, new and changed in each
// run, every panel with a value axis fitted to its own values at round
// ticks, four at least, a legend, and the time axis' labels under the last
// panel. Bytes of the title and the dates outside printable ASCII show as
// '?'.
std::string RenderStatChart(const std::vector<StatRecord>& records,
                            std::string_view title);

}  // namespace quill
