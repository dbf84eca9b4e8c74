#include "stats/time_axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "stats/record_dates.h"
#include "stats/test_records.h"

namespace quill {
namespace {

constexpr double kWidth = 700;
constexpr double kChar = 7.2;

std::vector<StatRecord> Dated(const std::vector<std::string>& dates) {
  std::vector<StatRecord> records;
  for (const std::string& date : dates) {
    records.push_back(MakeRecord(date, {0, 0, 0, 0, 0, 0, 0, 0, 0}));
  }
  return records;
}

// Weekly runs from 4 January 2027 (a Monday) on, `weeks` of them.
std::vector<StatRecord> Weekly(int weeks) {
  std::vector<std::string> dates;
  for (int w = 0; w < weeks; ++w) {
    const CivilDate d = CivilOf(DaysOf(2027, 1, 4) + 7 * w);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.month, d.day,
                  static_cast<int>(d.year % 100));
    dates.push_back(text);
  }
  return Dated(dates);
}

std::vector<std::string> Labels(const TimeLayout& layout) {
  std::vector<std::string> labels;
  for (const TimeTick& tick : layout.ticks) labels.push_back(tick.label);
  return labels;
}

// The ticks' labels differ from each other, stand in order within the
// axis, and do not overlap.
void ExpectReadableTicks(const TimeLayout& layout) {
  std::vector<std::string> labels = Labels(layout);
  ASSERT_GE(labels.size(), 2u);
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(std::adjacent_find(labels.begin(), labels.end()), labels.end());
  const double per_day = kWidth / (layout.last - layout.first);
  for (size_t i = 0; i < layout.ticks.size(); ++i) {
    EXPECT_GE(layout.ticks[i].at, layout.first);
    EXPECT_LE(layout.ticks[i].at, layout.last);
    if (i == 0) continue;
    const double apart =
        (layout.ticks[i].at - layout.ticks[i - 1].at) * per_day;
    const double room =
        (layout.ticks[i].label.size() + layout.ticks[i - 1].label.size()) *
        kChar / 2;
    EXPECT_GT(apart, room) << layout.ticks[i].label;
  }
}

TEST(LayOutTimeTest, TicksSuitTheSpan) {
  struct Case {
    const char* what;
    std::vector<StatRecord> records;
    std::vector<std::string> labels;  // empty: only their form is checked
    const char* form;                 // a text every label holds
  } cases[] = {
      {"one day",
       Dated({"01/04/27", "01/04/27", "01/04/27"}),
       {"4 Jan 2027", "5 Jan 2027"},
       " Jan 2027"},
      {"a week, by days",
       Dated({"01/04/27", "01/07/27", "01/10/27"}),
       {},
       " Jan 2027"},
      {"ten weeks, by Mondays", Weekly(10), {}, "2027"},
      {"a year, by months", Weekly(52), {}, " 202"},
      {"ten years, by years", Weekly(520), {}, "20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TimeLayout layout = LayOutTime(c.records, kWidth, kChar);
    EXPECT_TRUE(layout.dated);
    ExpectReadableTicks(layout);
    if (!c.labels.empty()) {
      EXPECT_EQ(Labels(layout), c.labels);
    }
    for (const std::string& label : Labels(layout)) {
      EXPECT_NE(label.find(c.form), std::string::npos) << label;
    }
  }
  // Ten years by years: four digits alone.
  for (const std::string& label :
       Labels(LayOutTime(Weekly(520), kWidth, kChar))) {
    EXPECT_EQ(label.size(), 4u) << label;
  }
  // A year by months: "Feb 2027" and the like, months apart.
  const TimeLayout year = LayOutTime(Weekly(52), kWidth, kChar);
  for (const TimeTick& tick : year.ticks) {
    EXPECT_EQ(CivilOf(static_cast<int64_t>(tick.at)).day, 1) << tick.label;
  }
}

TEST(LayOutTimeTest, RecordsByDateSpreadWithinTheirDayWithGapsFound) {
  const std::vector<StatRecord> records = Dated(
      {"01/04/27", "01/11/27", "01/18/27", "03/22/27", "03/22/27", "03/29/27"});
  const TimeLayout layout = LayOutTime(records, kWidth, kChar);
  const double jan4 = static_cast<double>(DaysOf(2027, 1, 4));
  const std::vector<double> at = {jan4 + 0.5,   jan4 + 7.5,   jan4 + 14.5,
                                  jan4 + 77.25, jan4 + 77.75, jan4 + 84.5};
  ASSERT_EQ(layout.at.size(), at.size());
  for (size_t i = 0; i < at.size(); ++i) EXPECT_DOUBLE_EQ(layout.at[i], at[i]);
  EXPECT_LT(layout.first, jan4);
  EXPECT_GT(layout.last, jan4 + 85);
  // Nine weeks between the third and the fourth: a gap, the others not.
  EXPECT_EQ(layout.gap_before,
            (std::vector<bool>{false, false, false, true, false, false}));
}

TEST(LayOutTimeTest, DatesThatReadAsNoneKeepTheRecordsInOrder) {
  // One date unread among read ones: it takes the day before it.
  TimeLayout layout =
      LayOutTime(Dated({"01/04/27", "x", "01/11/27"}), kWidth, kChar);
  EXPECT_TRUE(layout.dated);
  EXPECT_LT(layout.at[0], layout.at[1]);
  EXPECT_LT(layout.at[1], static_cast<double>(DaysOf(2027, 1, 5)));
  // None read: one after another, labelled with their texts.
  layout = LayOutTime(Dated({"a", "b", "c"}), kWidth, kChar);
  EXPECT_FALSE(layout.dated);
  EXPECT_EQ(layout.at, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(Labels(layout), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace quill
