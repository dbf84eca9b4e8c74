#include "stats/svg_chart.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "stats/axis_scale.h"

namespace quill {
namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr int kTop = 80;            // title and subtitle above the plot
constexpr int kBottom = 56;         // date labels below it
constexpr int kLegend = 130;        // the legend, right of the plot
constexpr double kCharWidth = 7.2;  // about, for 12px sans-serif digits
constexpr int kMarkerLimit = 80;    // more records than this: lines only

// One line of the chart.
struct Series {
  StatField field;
  const char* name;
  const char* colour;
  const char* dashes;  // empty for a solid line
};

// Drawn in this order. Real points often equal the points, so their line is
// dashed and drawn last, and a line beneath it still shows.
constexpr Series kSeries[] = {
    {kStatPointsNew, "points", "#0072B2", ""},
    {kStatNodesNew, "nodes", "#D55E00", ""},
    {kStatRealPointsNew, "real points", "#009E73", "8 5"},
};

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
  subtitle += "; counts of the new lists";
  AppendText(out, 24, 54, "start", 13, subtitle, " fill=\"#555555\"");

  // The value axis covers every value of every line.
  int64_t min = records[0].values[kStatNodesNew];
  int64_t max = min;
  for (const StatRecord& record : records) {
    for (const Series& series : kSeries) {
      min = std::min<int64_t>(min, record.values[series.field]);
      max = std::max<int64_t>(max, record.values[series.field]);
    }
  }
  const AxisScale scale = NiceScale(min, max, 10);
  size_t widest_value = 1;
  for (int64_t v = scale.low; v <= scale.high; v += scale.step) {
    widest_value = std::max(widest_value, std::to_string(v).size());
  }
  size_t widest_date = 1;
  for (const StatRecord& record : records) {
    widest_date = std::max<size_t>(widest_date, record.date_text.size());
  }
  const double date_width = widest_date * kCharWidth;
  const double left =
      std::max(24 + widest_value * kCharWidth + 12, date_width / 2 + 12);
  const double right = kWidth - kLegend;
  const double top = kTop;
  const double bottom = kHeight - kBottom;
  const double inset = n == 1 ? 0 : 12;  // keeps end points off the axis
  auto x_of = [&](size_t i) {
    if (n == 1) return (left + right) / 2;
    return left + inset + (right - left - 2 * inset) * i / (n - 1);
  };
  auto y_of = [&](int64_t v) {
    return bottom - (bottom - top) * static_cast<double>(v - scale.low) /
                        static_cast<double>(scale.high - scale.low);
  };

  // Grid lines and value labels.
  for (int64_t v = scale.low; v <= scale.high; v += scale.step) {
    const double y = y_of(v);
    AppendLine(out, left, y, right, y, v == 0 ? "#999999" : "#e3e3e3", 1);
    AppendText(out, left - 8, y + 4, "end", 12, std::to_string(v),
               " fill=\"#333333\"");
  }
  // The date axis: a tick per record while they fit, labels as they fit.
  AppendLine(out, left, bottom, right, bottom, "#333333", 1);
  AppendLine(out, left, top, left, bottom, "#333333", 1);
  const double slot =
      n == 1 ? right - left
             : (right - left - 2 * inset) / static_cast<double>(n - 1);
  const size_t label_every =
      std::max<size_t>(1, static_cast<size_t>((date_width + 16) / slot) + 1);
  for (size_t i = 0; i < n; ++i) {
    const bool labelled = i % label_every == 0;
    if (!labelled && slot < 4) continue;
    const double x = x_of(i);
    AppendLine(out, x, bottom, x, bottom + (labelled ? 6 : 3), "#333333", 1);
    if (labelled) {
      AppendText(out, x, bottom + 20, "middle", 12, records[i].date_text.view(),
                 " fill=\"#333333\"");
    }
  }

  // The lines, with a mark on every record while there are few.
  for (const Series& series : kSeries) {
    std::string points;
    for (size_t i = 0; i < n; ++i) {
      if (i) points += ' ';
      points += Num(x_of(i)) + "," + Num(y_of(records[i].values[series.field]));
    }
    out += "<polyline fill=\"none\"" + Stroke(series, 2.5) +
           " stroke-linejoin=\"round\" points=\"" + points + "\"/>\n";
    if (n <= static_cast<size_t>(kMarkerLimit)) {
      for (size_t i = 0; i < n; ++i) {
        out += "<circle cx=\"" + Num(x_of(i)) + "\" cy=\"" +
               Num(y_of(records[i].values[series.field])) + "\" r=\"" +
               (n == 1 ? "5" : "3") + "\" fill=\"" + series.colour + "\"/>\n";
      }
    }
  }

  // The legend, right of the plot, top down as the lines end on the right.
  const StatRecord& last = records.back();
  size_t order[std::size(kSeries)];
  for (size_t s = 0; s < std::size(kSeries); ++s) order[s] = s;
  std::stable_sort(std::begin(order), std::end(order), [&](size_t a, size_t b) {
    return last.values[kSeries[a].field] > last.values[kSeries[b].field];
  });
  for (size_t row = 0; row < std::size(kSeries); ++row) {
    const size_t s = order[row];
    const double y = top + 8 + 24 * static_cast<double>(row);
    out += "<line x1=\"" + Num(right + 16) + "\" y1=\"" + Num(y) + "\" x2=\"" +
           Num(right + 44) + "\" y2=\"" + Num(y) + "\"" +
           Stroke(kSeries[s], 3) + "/>\n";
    AppendText(out, right + 50, y + 4.5, "start", 13, kSeries[s].name,
               " fill=\"#333333\"");
  }
  out += "</svg>\n";
  return out;
}

}  // namespace quill
