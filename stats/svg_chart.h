// The statistics history as a line chart in a self-contained SVG document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/stat_record.h"

namespace quill {

// An SVG document charting the nodes, points and real points of the new
// lists over the records, oldest left, evenly spaced, under the title
// `title`, with a value axis from zero, dates below, and a legend. Bytes of
// the title and the dates outside printable ASCII show as '?'.
std::string RenderStatChart(const std::vector<StatRecord>& records,
                            std::string_view title);

}  // namespace quill
