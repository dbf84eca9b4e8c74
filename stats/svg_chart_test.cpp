#include "stats/svg_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace quill {
namespace {

// Does not set the three change counts; a test that needs definite values for them wraps the
// result in WithChanges.
StatRecord Record(std::string_view date, int32_t nodes, int32_t points,
                  int32_t real_points) {
  StatRecord record;
  Assign(record.date_text, date);
  record.values[kStatNodesNew] = nodes;
  record.values[kStatPointsNew] = points;
  record.values[kStatRealPointsNew] = real_points;
  // The old lists' counts are not charted.
  record.values[kStatNodesOld] = 4321987;
  // All three old counts share one conspicuous number, so a single search for its digits in the
  // SVG shows whether any of them was drawn or labelled.
  record.values[kStatPointsOld] = 4321987;
  record.values[kStatRealPointsOld] = 4321987;
  return record;
}

// `record` with the changes of its run.
StatRecord WithChanges(StatRecord record, int32_t deleted, int32_t added,
                       int32_t changed) {
  record.values[kStatDeleted] = deleted;
  record.values[kStatNew] = added;
  record.values[kStatChanged] = changed;
  return record;
}

// The part of `svg` inside the panel group `id`; empty when there is none.
std::string PanelOf(const std::string& svg, const std::string& id) {
  // The cut runs from the opening tag to the first closing group tag after it, so it covers the
  // whole panel only while a panel holds no nested group.
  const size_t start = svg.find("<g id=\"" + id + "\">");
  if (start == std::string::npos) return "";
  return svg.substr(start, svg.find("</g>", start) - start);
}

// The value labels of a panel, top down: the texts that are whole numbers.
std::vector<long> ValueLabels(const std::string& panel) {
  std::vector<long> labels;
  // Right alignment is what marks a value label here. strtol gives 0 for a text without a leading
  // number, so any other right-aligned text in a panel would add a false 0 to the result.
  for (size_t at = panel.find("text-anchor=\"end\""); at != std::string::npos;
       at = panel.find("text-anchor=\"end\"", at + 1)) {
    // Skips the attributes left in the tag to reach its text; strtol then stops by itself at the
    // next tag.
    const size_t open = panel.find('>', at) + 1;
    labels.push_back(std::strtol(panel.c_str() + open, nullptr, 10));
  }
  // Sorting through reverse iterators leaves the largest first, so callers read front() as the top
  // of the axis and back() as its foot, whatever order the labels were written in.
  std::sort(labels.rbegin(), labels.rend());
  return labels;
}

// The values of attribute `name` in every element `tag`, in order.
std::vector<std::string> Attributes(const std::string& svg,
                                    const std::string& tag,
                                    const std::string& name) {
  std::vector<std::string> found;
  // The bracket before the name and the space after it make the match exact: "line" does not find
  // a polyline.
  for (size_t at = svg.find("<" + tag + " "); at != std::string::npos;
       at = svg.find("<" + tag + " ", at + 1)) {
    const size_t end = svg.find('>', at);
    // The leading space keeps a short name from matching the tail of a longer one, as "x" would in
    // "cx". A hit beyond the tag's end belongs to a later element, so this one is skipped.
    const size_t attr = svg.find(" " + name + "=\"", at);
    if (attr == std::string::npos || attr > end) continue;
    // The 3 covers the space, the equals sign and the opening quote: for "cx" the value starts 5
    // characters after the match.
    const size_t value = attr + name.size() + 3;
    found.push_back(svg.substr(value, svg.find('"', value) - value));
  }
  return found;
}

// The time axis' labels of a panel, left to right: its centred texts.
std::vector<std::string> TimeLabels(const std::string& panel) {
  std::vector<std::string> labels;
  for (size_t at = panel.find("text-anchor=\"middle\"");
       at != std::string::npos;
       at = panel.find("text-anchor=\"middle\"", at + 1)) {
    const size_t open = panel.find('>', at) + 1;
    labels.push_back(panel.substr(open, panel.find('<', open) - open));
  }
  return labels;
}

bool AllDifferent(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return std::adjacent_find(texts.begin(), texts.end()) == texts.end();
}

// The y coordinates of a polyline's points.
std::vector<double> Ys(const std::string& points) {
  std::vector<double> ys;
  // Each comma stands between an x and its y, so "10,20 30,40" gives 20 and 40; strtod stops at
  // the space after each y.
  for (size_t comma = points.find(','); comma != std::string::npos;
       comma = points.find(',', comma + 1)) {
    ys.push_back(std::strtod(points.c_str() + comma + 1, nullptr));
  }
  return ys;
}

// A division by an empty range would print as one of these words. The whole document is searched,
// titles included, so titles used with this check must not contain either.
void ExpectNoBadNumbers(const std::string& svg) {
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
}

TEST(SvgChartTest, APanelPerQuantityOverSharedDates) {
  const std::vector<StatRecord> records = {
      WithChanges(Record("01/02/00", 100, 1500, 900), 3, 5, 1),
      WithChanges(Record("01/09/00", 101, 1520, 880), 0, 20, 2),
      WithChanges(Record("01/16/00", 102, 1490, 910), 30, 0, 4),
  };
  const std::string svg = RenderStatChart(records, "Statistics of stat.dat");
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0),
            0u);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  EXPECT_NE(svg.find(">Statistics of stat.dat</text>"), std::string::npos);
  EXPECT_NE(svg.find("3 records, 01/02/00 to 01/16/00"), std::string::npos);
  ExpectNoBadNumbers(svg);
  EXPECT_EQ(svg.find("4321987"), std::string::npos);

  // The panels top down, each with its lines and their legend.
  struct Expected {
    const char* id;
    std::vector<StatField> fields;
    std::vector<const char*> names;
  };
  const Expected panels[] = {
      {"nodes", {kStatNodesNew}, {">nodes<"}},
      {"points", {kStatPointsNew}, {">points<"}},
      {"real-points", {kStatRealPointsNew}, {">real points<"}},
      {"changes",
       {kStatDeleted, kStatNew, kStatChanged},
       {">deleted<", ">new<", ">changed<"}},
  };
  size_t previous = 0;
  double previous_bottom = 0;
  for (const Expected& expected : panels) {
    SCOPED_TRACE(expected.id);
    const size_t at = svg.find("<g id=\"" + std::string(expected.id) + "\">");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, previous);
    previous = at;
    const std::string panel = PanelOf(svg, expected.id);
    for (const char* name : expected.names) {
      EXPECT_NE(panel.find(name), std::string::npos) << name;
    }
    const std::vector<std::string> lines =
        Attributes(panel, "polyline", "points");
    ASSERT_EQ(lines.size(), expected.fields.size());
    // Every line stays within the panel's value labels, and higher counts
    // stand higher, which in SVG is a smaller y.
    const std::vector<long> labels = ValueLabels(panel);
    ASSERT_GE(labels.size(), 2u);
    for (size_t l = 0; l < expected.fields.size(); ++l) {
      const std::vector<double> ys = Ys(lines[l]);
      ASSERT_EQ(ys.size(), 3u);
      for (size_t i = 0; i < 3; ++i) {
        const long value = records[i].values[expected.fields[l]];
        EXPECT_GE(value, labels.back());
        EXPECT_LE(value, labels.front());
        EXPECT_GT(ys[i], previous_bottom);
        for (size_t j = 0; j < 3; ++j) {
          if (records[j].values[expected.fields[l]] > value) {
            EXPECT_LT(ys[j], ys[i]);
          }
        }
      }
    }
    for (const std::string& y : Attributes(panel, "line", "y2")) {
      previous_bottom =
          std::max(previous_bottom, std::strtod(y.c_str(), nullptr));
    }
  }
  // The dates stand under the last panel alone, each tick's its own.
  for (const char* id : {"nodes", "points", "real-points"}) {
    EXPECT_TRUE(TimeLabels(PanelOf(svg, id)).empty()) << id;
  }
  const std::vector<std::string> dates = TimeLabels(PanelOf(svg, "changes"));
  EXPECT_GE(dates.size(), 2u);
  EXPECT_TRUE(AllDifferent(dates));
  for (const std::string& date : dates) {
    EXPECT_NE(date.find(" Jan 2000"), std::string::npos) << date;
  }
}

// The records stand by their dates: a gap of nine weeks takes nine times
// the room of a week, shaded, with the lines broken across it; three runs
// of one day stand apart within that day.
TEST(SvgChartTest, RecordsStandByTheirDates) {
  const std::vector<StatRecord> records = {
      Record("09/04/26", 891, 32700, 30100),
      Record("09/11/26", 891, 32705, 30101),
      Record("09/18/26", 891, 32703, 30100),
      Record("11/20/26", 891, 32750, 30110),  // nine weeks on
      Record("11/20/26", 891, 32751, 30111),
      Record("11/20/26", 891, 32752, 30112),
  };
  const std::string svg = RenderStatChart(records, "gap");
  ExpectNoBadNumbers(svg);
  const std::string panel = PanelOf(svg, "nodes");
  std::vector<double> xs;
  for (const std::string& x : Attributes(panel, "circle", "cx")) {
    xs.push_back(std::strtod(x.c_str(), nullptr));
  }
  ASSERT_EQ(xs.size(), 6u);
  const double week = xs[1] - xs[0];
  EXPECT_GT(week, 0);
  EXPECT_NEAR(xs[2] - xs[1], week, 0.2);
  // 9 weeks less the shift within the day: from noon to a sixth of it.
  EXPECT_NEAR(xs[3] - xs[2], week * (63 - 1.0 / 3) / 7, 0.5);
  EXPECT_GT(xs[4] - xs[3], 0);
  EXPECT_NEAR(xs[4] - xs[3], xs[5] - xs[4], 0.2);
  EXPECT_LT(xs[5] - xs[3], week / 7);
  // Two lines, one each side of the gap, and the gap shaded in every panel.
  EXPECT_EQ(Attributes(panel, "polyline", "points").size(), 2u);
  EXPECT_EQ(Attributes(svg, "rect", "class").size(), 4u);
  const std::vector<std::string> dates = TimeLabels(PanelOf(svg, "changes"));
  EXPECT_GE(dates.size(), 2u);
  EXPECT_TRUE(AllDifferent(dates));
  // Every value axis has four ticks at least, the flat nodes too.
  for (const char* id : {"nodes", "points", "real-points", "changes"}) {
    EXPECT_GE(ValueLabels(PanelOf(svg, id)).size(), 4u) << id;
  }
}

// Each value axis is fitted to its panel's values with round ticks, so that
// a change of 1% shows; the counts of changes keep 0 as their floor.
TEST(SvgChartTest, AxesFittedToTheirValuesWithRoundTicks) {
  // Nodes stay within 118 to 120 and no change count exceeds 10, while points climb by 3 a week
  // from 1480 to 1633, apart from the one step set below.
  std::vector<StatRecord> records;
  for (int week = 0; week < 52; ++week) {
    records.push_back(WithChanges(
        Record("01/02/00", 118 + week % 3, 1480 + 3 * week, 890 + week),
        week % 7, week % 11, week % 5));
  }
  // One week of the year: 15 points more, 1% of 1500.
  records[30].values[kStatPointsNew] = records[29].values[kStatPointsNew] + 15;
  const std::string svg = RenderStatChart(records, "year");
  const std::vector<long> nodes = ValueLabels(PanelOf(svg, "nodes"));
  const std::vector<long> points = ValueLabels(PanelOf(svg, "points"));
  const std::vector<long> changes = ValueLabels(PanelOf(svg, "changes"));
  ASSERT_GE(nodes.size(), 2u);
  ASSERT_GE(points.size(), 2u);
  ASSERT_GE(changes.size(), 2u);
  EXPECT_GE(nodes.back(), 110);  // not from 0
  EXPECT_LE(nodes.front(), 125);
  EXPECT_GE(points.back(), 1400);
  EXPECT_LE(points.front(), 1700);
  EXPECT_EQ(changes.back(), 0);
  for (const std::vector<long>* labels : {&nodes, &points, &changes}) {
    // The top two labels give the step, and the loop finds the largest power of ten not above it.
    // A step of 20 gives 10 and passes as twice that; a step of 25 also gives 10 and fails.
    const long step = (*labels)[0] - (*labels)[1];
    long round = 1;
    while (round * 10 <= step) round *= 10;
    EXPECT_TRUE(step == round || step == 2 * round || step == 5 * round)
        << step;
    for (size_t i = 1; i < labels->size(); ++i) {
      EXPECT_EQ((*labels)[i - 1] - (*labels)[i], step);
      EXPECT_EQ((*labels)[i] % step, 0);
    }
  }
  const std::vector<double> ys =
      Ys(Attributes(PanelOf(svg, "points"), "polyline", "points")[0]);
  ASSERT_EQ(ys.size(), 52u);
  // Record 29 has 1567 points and record 30 has 1582. The higher count has the smaller y, so the
  // difference is positive when the rise is visible.
  EXPECT_GE(ys[29] - ys[30], 5.0);  // pixels
}

// The changes' axis starts at 0 also when few records leave the values far
// from it: 5 deleted and 5 new points must not sit at the axis' foot.
TEST(SvgChartTest, ChangesAxisStartsAtZeroHoweverFewRecords) {
  // The three vectors run in parallel, one entry per record. top_at_least is the largest count of
  // the case, except for the all-zero case, where 1 demands an axis that still has some height.
  struct Case {
    std::vector<int32_t> deleted, added, changed;
    long top_at_least;
  };
  const Case cases[] = {
      {{5}, {5}, {3}, 5},          {{4}, {6}, {5}, 6},
      {{5, 4}, {5, 6}, {3, 5}, 6}, {{2, 2}, {2, 2}, {2, 2}, 2},
      {{0}, {0}, {0}, 1},
  };
  for (const Case& c : cases) {
    std::vector<StatRecord> records;
    for (size_t i = 0; i < c.deleted.size(); ++i) {
      records.push_back(WithChanges(Record("12/19/00", 120, 1500, 900),
                                    c.deleted[i], c.added[i], c.changed[i]));
    }
    const std::vector<long> labels =
        ValueLabels(PanelOf(RenderStatChart(records, "Statistics"), "changes"));
    ASSERT_GE(labels.size(), 2u) << c.top_at_least;
    EXPECT_EQ(labels.back(), 0) << c.top_at_least;
    EXPECT_GE(labels.front(), c.top_at_least);
  }
}

// A lone record spans no time and equal zero counts span no value range, so a scale dividing by
// either would show up as a bad number.
TEST(SvgChartTest, OneRecordStandsInTheMiddleAsMarks) {
  const std::string svg =
      RenderStatChart({Record("12/19/00", 0, 0, 0)}, "Statistics");
  ExpectNoBadNumbers(svg);
  const std::vector<std::string> xs = Attributes(svg, "circle", "cx");
  // One mark per line: one in each of the three single-line panels and three in the changes panel.
  // Sharing the same x shows that the panels agree on the time axis.
  ASSERT_EQ(xs.size(), 6u);
  for (const std::string& x : xs) EXPECT_EQ(x, xs[0]);
  EXPECT_NE(svg.find("1 record, 12/19/00;"), std::string::npos);
}

TEST(SvgChartTest, EqualValuesAndLongHistoriesStayFinite) {
  std::vector<StatRecord> flat(5,
                               WithChanges(Record("1.1.01", 7, 7, 7), 7, 7, 7));
  std::string svg = RenderStatChart(flat, "flat");
  ExpectNoBadNumbers(svg);
  std::vector<std::string> lines = Attributes(svg, "polyline", "points");
  ASSERT_EQ(lines.size(), 6u);
  // Each flat line stands inside its panel, between its value labels.
  for (const char* id : {"nodes", "points", "real-points", "changes"}) {
    const std::vector<long> labels = ValueLabels(PanelOf(svg, id));
    ASSERT_GE(labels.size(), 2u) << id;
    EXPECT_LE(labels.back(), 7) << id;
    EXPECT_GE(labels.front(), 7) << id;
  }

  std::vector<StatRecord> long_history(2000, Record("31.12.2001", 1, 2, 3));
  long_history.back().values[kStatPointsNew] = INT32_MAX;
  long_history.front().values[kStatNodesNew] = INT32_MIN;
  svg = RenderStatChart(long_history, "long");
  ExpectNoBadNumbers(svg);
  EXPECT_TRUE(Attributes(svg, "circle", "cx").empty());  // lines only
  // All on one day: its start and its end are the ticks.
  EXPECT_EQ(TimeLabels(PanelOf(svg, "changes")),
            (std::vector<std::string>{"31 Dec 2001", "1 Jan 2002"}));

  // Dates that read as none: the records one after another, their date
  // texts thinned out so that they do not overlap.
  std::vector<StatRecord> undated(200, Record("no date", 1, 2, 3));
  svg = RenderStatChart(undated, "undated");
  ExpectNoBadNumbers(svg);
  const std::vector<std::string> texts = TimeLabels(PanelOf(svg, "changes"));
  EXPECT_GE(texts.size(), 2u);
  EXPECT_LE(texts.size(), 20u);
  for (const std::string& text : texts) EXPECT_EQ(text, "no date");
}

// An empty history still has to give a complete document, with a message in place of the lines.
TEST(SvgChartTest, NoRecordsSaySo) {
  const std::string svg = RenderStatChart({}, "empty");
  EXPECT_NE(svg.find(">no records to chart</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<polyline"), std::string::npos);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

// The title is checked in both places it appears, the visible text and the title element.
// Expecting "&lt;" rather than "&amp;lt;" also catches text escaped twice.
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
