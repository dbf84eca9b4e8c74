#include "stats/svg_chart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quill {
namespace {

StatRecord Record(std::string_view date, int32_t nodes, int32_t points,
                  int32_t real_points) {
  StatRecord record;
  Assign(record.date_text, date);
  record.values[kStatNodesNew] = nodes;
  record.values[kStatPointsNew] = points;
  record.values[kStatRealPointsNew] = real_points;
  // The old lists' counts are not charted.
  record.values[kStatNodesOld] = 4321987;
  record.values[kStatPointsOld] = 4321987;
  record.values[kStatRealPointsOld] = 4321987;
  return record;
}

// The values of attribute `name` in every element `tag`, in order.
std::vector<std::string> Attributes(const std::string& svg,
                                    const std::string& tag,
                                    const std::string& name) {
  std::vector<std::string> found;
  for (size_t at = svg.find("<" + tag + " "); at != std::string::npos;
       at = svg.find("<" + tag + " ", at + 1)) {
    const size_t end = svg.find('>', at);
    const size_t attr = svg.find(" " + name + "=\"", at);
    if (attr == std::string::npos || attr > end) continue;
    const size_t value = attr + name.size() + 3;
    found.push_back(svg.substr(value, svg.find('"', value) - value));
  }
  return found;
}

// The y coordinates of a polyline's points.
std::vector<double> Ys(const std::string& points) {
  std::vector<double> ys;
  for (size_t comma = points.find(','); comma != std::string::npos;
       comma = points.find(',', comma + 1)) {
    ys.push_back(std::strtod(points.c_str() + comma + 1, nullptr));
  }
  return ys;
}

void ExpectNoBadNumbers(const std::string& svg) {
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
}

TEST(SvgChartTest, ThreeLinesOfTheNewListsWithALegend) {
  const std::vector<StatRecord> records = {
      Record("01/02/00", 100, 1500, 900),
      Record("01/09/00", 101, 1520, 880),
      Record("01/16/00", 102, 1490, 910),
  };
  const std::string svg = RenderStatChart(records, "Statistics of stat.dat");
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0),
            0u);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  EXPECT_NE(svg.find(">Statistics of stat.dat</text>"), std::string::npos);
  EXPECT_NE(svg.find("3 records, 01/02/00 to 01/16/00"), std::string::npos);
  for (const char* name : {">points<", ">real points<", ">nodes<"}) {
    EXPECT_NE(svg.find(name), std::string::npos) << name;
  }
  for (const char* date : {">01/02/00<", ">01/09/00<", ">01/16/00<"}) {
    EXPECT_NE(svg.find(date), std::string::npos) << date;
  }
  ExpectNoBadNumbers(svg);
  EXPECT_EQ(svg.find("4321987"), std::string::npos);

  // Lines in the order points, nodes, real points (dashed, on top); higher
  // counts stand higher, which in SVG is a smaller y.
  const std::vector<std::string> lines = Attributes(svg, "polyline", "points");
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<double> points = Ys(lines[0]);
  const std::vector<double> nodes = Ys(lines[1]);
  const std::vector<double> real = Ys(lines[2]);
  ASSERT_EQ(points.size(), 3u);
  ASSERT_EQ(real.size(), 3u);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_LT(points[1], points[0]);  // 1520 above 1500
  EXPECT_GT(points[2], points[0]);  // 1490 below 1500
  EXPECT_GT(real[1], real[0]);
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(points[i], real[i]);
    EXPECT_LT(real[i], nodes[i]);
  }
  // The legend lists the lines as they end on the right, top down.
  const size_t legend_points = svg.find(">points<");
  const size_t legend_real = svg.find(">real points<");
  const size_t legend_nodes = svg.find(">nodes<");
  EXPECT_LT(legend_points, legend_real);
  EXPECT_LT(legend_real, legend_nodes);
  // The value labels run from zero upwards.
  EXPECT_NE(svg.find(">0</text>"), std::string::npos);
  EXPECT_NE(svg.find(">1600</text>"), std::string::npos);
}

TEST(SvgChartTest, OneRecordStandsInTheMiddleAsMarks) {
  const std::string svg =
      RenderStatChart({Record("12/19/00", 0, 0, 0)}, "Statistics");
  ExpectNoBadNumbers(svg);
  const std::vector<std::string> xs = Attributes(svg, "circle", "cx");
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_EQ(xs[0], xs[1]);
  EXPECT_EQ(xs[1], xs[2]);
  EXPECT_NE(svg.find("1 record, 12/19/00;"), std::string::npos);
}

TEST(SvgChartTest, EqualValuesAndLongHistoriesStayFinite) {
  std::vector<StatRecord> flat(5, Record("1.1.01", 7, 7, 7));
  std::string svg = RenderStatChart(flat, "flat");
  ExpectNoBadNumbers(svg);
  std::vector<std::string> lines = Attributes(svg, "polyline", "points");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], lines[2]);

  std::vector<StatRecord> long_history(2000, Record("31.12.2001", 1, 2, 3));
  long_history.back().values[kStatPointsNew] = INT32_MAX;
  long_history.front().values[kStatNodesNew] = INT32_MIN;
  svg = RenderStatChart(long_history, "long");
  ExpectNoBadNumbers(svg);
  EXPECT_TRUE(Attributes(svg, "circle", "cx").empty());  // lines only
  // Date labels are thinned out so they do not overlap.
  size_t labels = 0;
  for (size_t at = svg.find(">31.12.2001<"); at != std::string::npos;
       at = svg.find(">31.12.2001<", at + 1)) {
    ++labels;
  }
  EXPECT_GE(labels, 2u);
  EXPECT_LE(labels, 12u);
}

TEST(SvgChartTest, NoRecordsSaySo) {
  const std::string svg = RenderStatChart({}, "empty");
  EXPECT_NE(svg.find(">no records to chart</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<polyline"), std::string::npos);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

TEST(SvgChartTest, TextsAreEscaped) {
  const std::string svg =
      RenderStatChart({Record("1<2&\"3\"\xE0", 1, 2, 3)}, "a&b <c>");
  EXPECT_NE(svg.find(">a&amp;b &lt;c&gt;</text>"), std::string::npos);
  EXPECT_NE(svg.find("<title>a&amp;b &lt;c&gt;</title>"), std::string::npos);
  EXPECT_NE(svg.find(">1&lt;2&amp;&quot;3&quot;?</text>"), std::string::npos);
  EXPECT_EQ(svg.find('\xE0'), std::string::npos);
}

}  // namespace
}  // namespace quill
