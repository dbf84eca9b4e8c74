#include "stats/svg_chart.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "stats/axis_scale.h"
#include "stats/time_axis.h"

namespace quill {
namespace {

constexpr int kWidth = 960;
constexpr int kTop = 80;            // title and subtitle above the panels
constexpr int kPanelTitle = 26;     // a panel's title above its plot
constexpr int kPlotHeight = 120;    // a panel's plot
constexpr int kPanelGap = 22;       // below a panel's plot, before the next
constexpr int kBottom = 50;         // date labels below the last panel
constexpr int kLegend = 150;        // the legends, right of the plots
constexpr int kMaxTicks = 4;        // value steps in a panel, about
constexpr double kCharWidth = 7.2;  // about, for 12px sans-serif digits
constexpr int kMarkerLimit = 80;    // more records than this: lines only

// One line of a panel.
struct Series {
  StatField field;
  const char* name;
  const char* colour;
  const char* dashes;  // empty for a solid line
};

constexpr size_t kMaxSeries = 3;  // lines in a panel, at most

// One panel: a quantity with a value axis of its own, over the shared dates.
struct Panel {
  const char* id;
  const char* title;
  Series series[kMaxSeries];
  size_t count;    // series in use
  bool from_zero;  // the value axis starts at 0 whatever the values
};

// Top down. Points and real points have a panel each: on one axis a change
// of 1% in either would be lost in the span between them. Their axes are
// fitted to their values; the changes start at 0, so that a week of 5 new
// points never looks like a week of none.
constexpr Panel kPanels[] = {
    {"nodes", "Nodes", {{kStatNodesNew, "nodes", "#D55E00", ""}}, 1, false},
    {"points", "Points", {{kStatPointsNew, "points", "#0072B2", ""}}, 1, false},
    {"real-points",
     "Real points",
     {{kStatRealPointsNew, "real points", "#009E73", ""}},
     1,
     false},
    {"changes",
     "Points deleted, new and changed in each run",
     {{kStatDeleted, "deleted", "#D55E00", ""},
      {kStatNew, "new", "#009E73", ""},
      {kStatChanged, "changed", "#0072B2", "6 4"}},
     3,
     true},
};
constexpr int kPanelCount = static_cast<int>(std::size(kPanels));
constexpr int kHeight = kTop + kPanelCount * (kPanelTitle + kPlotHeight) +
                        (kPanelCount - 1) * kPanelGap + kBottom;

// `text` made safe as XML character data or an attribute value.
std::string XmlText(std::string_view text) {
  std::string out;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (u < 0x20 || u >= 0x7F) {
      out += '?';
    } else {
      out += c;
    }
  }
  return out;
}

// A coordinate with one decimal, independent of the locale.
std::string Num(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  std::string text = buffer;
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) {
    text.resize(text.size() - 2);
  }
  return text == "-0" ? "0" : text;
}

// The stroke attributes of a series' line.
std::string Stroke(const Series& series, double width) {
  std::string text = " stroke=\"" + std::string(series.colour) +
                     "\" stroke-width=\"" + Num(width) + "\"";
  if (*series.dashes) {
    text += " stroke-dasharray=\"" + std::string(series.dashes) + "\"";
  }
  return text;
}

void AppendText(std::string& out, double x, double y, std::string_view anchor,
                int size, std::string_view text, std::string_view extra = "") {
  out += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" font-size=\"" +
         std::to_string(size) + "\" text-anchor=\"" + std::string(anchor) +
         "\"" + std::string(extra) + ">" + XmlText(text) + "</text>\n";
}

void AppendLine(std::string& out, double x1, double y1, double x2, double y2,
                std::string_view stroke, double width) {
  out += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) +
         "\" y2=\"" + Num(y2) + "\" stroke=\"" + std::string(stroke) +
         "\" stroke-width=\"" + Num(width) + "\"/>\n";
}

// The value axis of `panel`, fitted to its lines over all records.
AxisScale PanelScale(const Panel& panel,
                     const std::vector<StatRecord>& records) {
  int64_t min = records[0].values[panel.series[0].field];
  int64_t max = min;
  if (panel.from_zero) min = std::min<int64_t>(min, 0);
  for (const StatRecord& record : records) {
    for (size_t s = 0; s < panel.count; ++s) {
      min = std::min<int64_t>(min, record.values[panel.series[s].field]);
      max = std::max<int64_t>(max, record.values[panel.series[s].field]);
    }
  }
  if (panel.from_zero) max = std::max<int64_t>(max, 0);
  return FitScale(min, max, kMaxTicks);
}

// The horizontal layout shared by every panel: the plot's left and right
// edge and where the records stand between them.
struct TimeAxis {
  double left = 0;
  double right = 0;
  TimeLayout layout;
  double x_at(double at) const {
    return left +
           (right - left) * (at - layout.first) / (layout.last - layout.first);
  }
  double x(size_t i) const { return x_at(layout.at[i]); }
  // The room a record has, about.
  double slot() const {
    return (right - left) / static_cast<double>(layout.at.size());
  }
};

// Draws `panel` with its plot from `top` to `bottom`: title, value grid,
// axes, date ticks (with the dates when `dated`), lines and legend.
void AppendPanel(std::string& out, const Panel& panel, const AxisScale& scale,
                 const std::vector<StatRecord>& records, const TimeAxis& time,
                 double top, double bottom, bool dated) {
  const size_t n = records.size();
  auto y_of = [&](int64_t v) {
    return bottom - (bottom - top) * static_cast<double>(v - scale.low) /
                        static_cast<double>(scale.high - scale.low);
  };
  out += "<g id=\"" + std::string(panel.id) + "\">\n";
  AppendText(out, time.left, top - 10, "start", 14, panel.title,
             " font-weight=\"bold\" fill=\"#333333\"");
  for (int64_t v = scale.low; v <= scale.high; v += scale.step) {
    const double y = y_of(v);
    AppendLine(out, time.left, y, time.right, y, "#e3e3e3", 1);
    AppendText(out, time.left - 8, y + 4, "end", 12, std::to_string(v),
               " fill=\"#333333\"");
  }
  // The gaps in the history, shaded.
  for (size_t i = 1; i < n; ++i) {
    if (!time.layout.gap_before[i]) continue;
    const double x1 = std::min(time.x(i - 1), time.x(i));
    const double x2 = std::max(time.x(i - 1), time.x(i));
    out += "<rect class=\"gap\" x=\"" + Num(x1) + "\" y=\"" + Num(top) +
           "\" width=\"" + Num(x2 - x1) + "\" height=\"" + Num(bottom - top) +
           "\" fill=\"#f2f2f2\"/>\n";
  }
  AppendLine(out, time.left, bottom, time.right, bottom, "#333333", 1);
  AppendLine(out, time.left, top, time.left, bottom, "#333333", 1);
  const double slot = time.slot();
  for (const TimeTick& tick : time.layout.ticks) {
    const double x = time.x_at(tick.at);
    AppendLine(out, x, bottom, x, bottom + 6, "#333333", 1);
    if (dated) {
      AppendText(out, x, bottom + 20, "middle", 12, tick.label,
                 " fill=\"#333333\"");
    }
  }

  // The lines, broken at the gaps, with a mark on every record while there
  // are few, and on a record that stands alone between gaps.
  for (size_t s = 0; s < panel.count; ++s) {
    const Series& series = panel.series[s];
    size_t begin = 0;
    while (begin < n) {
      size_t end = begin + 1;
      while (end < n && !time.layout.gap_before[end]) ++end;
      std::string points;
      for (size_t i = begin; i < end; ++i) {
        if (i > begin) points += ' ';
        points +=
            Num(time.x(i)) + "," + Num(y_of(records[i].values[series.field]));
      }
      if (end - begin > 1) {
        out += "<polyline fill=\"none\"" + Stroke(series, slot < 6 ? 1.25 : 2) +
               " stroke-linejoin=\"round\" points=\"" + points + "\"/>\n";
      }
      for (size_t i = begin; i < end; ++i) {
        if (n > static_cast<size_t>(kMarkerLimit) && end - begin > 1) break;
        out += "<circle cx=\"" + Num(time.x(i)) + "\" cy=\"" +
               Num(y_of(records[i].values[series.field])) + "\" r=\"" +
               (n == 1 ? "5" : "3") + "\" fill=\"" + series.colour + "\"/>\n";
      }
      begin = end;
    }
  }

  // The legend, right of the plot, top down as the lines end on the right.
  const StatRecord& last = records.back();
  size_t order[kMaxSeries];
  for (size_t s = 0; s < panel.count; ++s) order[s] = s;
  std::stable_sort(order, order + panel.count, [&](size_t a, size_t b) {
    return last.values[panel.series[a].field] >
           last.values[panel.series[b].field];
  });
  for (size_t row = 0; row < panel.count; ++row) {
    const Series& series = panel.series[order[row]];
    const double y = top + 8 + 22 * static_cast<double>(row);
    out += "<line x1=\"" + Num(time.right + 16) + "\" y1=\"" + Num(y) +
           "\" x2=\"" + Num(time.right + 44) + "\" y2=\"" + Num(y) + "\"" +
           Stroke(series, 3) + "/>\n";
    AppendText(out, time.right + 50, y + 4.5, "start", 13, series.name,
               " fill=\"#333333\"");
  }
  out += "</g>\n";
}

}  // namespace

std::string RenderStatChart(const std::vector<StatRecord>& records,
                            std::string_view title) {
  const size_t n = records.size();
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight) +
      "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
      std::to_string(kHeight) + "\" font-family=\"sans-serif\">\n";
  out += "<title>" + XmlText(title) + "</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  AppendText(out, 24, 32, "start", 20, title, " font-weight=\"bold\"");
  if (n == 0) {
    AppendText(out, kWidth / 2.0, kHeight / 2.0, "middle", 16,
               "no records to chart");
    out += "</svg>\n";
    return out;
  }
  std::string subtitle = std::to_string(n) +
                         (n == 1 ? " record, " : " records, ") +
                         std::string(records.front().date_text.view());
  if (n > 1) subtitle += " to " + std::string(records.back().date_text.view());
  subtitle += "; the new lists' counts, each axis fitted to its values";
  AppendText(out, 24, 54, "start", 13, subtitle, " fill=\"#555555\"");

  AxisScale scales[kPanelCount];
  size_t widest_value = 1;
  for (int p = 0; p < kPanelCount; ++p) {
    scales[p] = PanelScale(kPanels[p], records);
    for (int64_t v = scales[p].low; v <= scales[p].high; v += scales[p].step) {
      widest_value = std::max(widest_value, std::to_string(v).size());
    }
  }
  TimeAxis time;
  time.right = kWidth - kLegend;
  // The labels' room first, on a plot of about the width it will have.
  const double value_room = 24 + widest_value * kCharWidth + 12;
  time.layout = LayOutTime(records, time.right - value_room, kCharWidth);
  double first_half = 0;
  if (!time.layout.ticks.empty()) {
    first_half = time.layout.ticks.front().label.size() * kCharWidth / 2;
  }
  time.left = std::max(value_room, first_half + 12);
  for (int p = 0; p < kPanelCount; ++p) {
    const double top =
        kTop + kPanelTitle + p * (kPanelTitle + kPlotHeight + kPanelGap);
    AppendPanel(out, kPanels[p], scales[p], records, time, top,
                top + kPlotHeight, p == kPanelCount - 1);
  }
  out += "</svg>\n";
  return out;
}

}  // namespace quill
