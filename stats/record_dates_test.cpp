/*
 * Checks the reading of a single date, the day count in both directions, and the choice of one
 * order for a whole history. Expected days are written with DaysOf, so the first and last tests
 * lean on the middle one, which ties DaysOf to fixed numbers.
 */
#include "stats/record_dates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/test_records.h"

namespace quill {
namespace {

TEST(DayOfDateTest, ReadsThreeNumbersInTheOrderGiven) {
  const int64_t jan4 = DaysOf(2027, 1, 4);
  struct Case {
    const char* text;
    DateOrder order;
    // kNoDay where the text must be refused.
    int64_t day;
  } cases[] = {
      {"01/04/27", DateOrder::kMonthDayYear, jan4},
      {"04.01.27", DateOrder::kDayMonthYear, jan4},
      {"27-01-04", DateOrder::kYearMonthDay, jan4},
      {"27/01/04", DateOrder::kYearMonthDay, jan4},
      {"4.1.2027", DateOrder::kDayMonthYear, jan4},
      {"01/04/27", DateOrder::kDayMonthYear, DaysOf(2027, 4, 1)},
      // Two-digit years: 69 to 99 in the 1900s, the rest in the 2000s.
      {"12/27/96", DateOrder::kMonthDayYear, DaysOf(1996, 12, 27)},
      {"01/01/69", DateOrder::kMonthDayYear, DaysOf(1969, 1, 1)},
      {"12/31/68", DateOrder::kMonthDayYear, DaysOf(2068, 12, 31)},
      {"02/29/00", DateOrder::kMonthDayYear, DaysOf(2000, 2, 29)},
      // No real day, or no date at all.
      {"02/29/01", DateOrder::kMonthDayYear, kNoDay},
      {"04/31/27", DateOrder::kMonthDayYear, kNoDay},
      {"13/01/27", DateOrder::kMonthDayYear, kNoDay},
      {"00/01/27", DateOrder::kMonthDayYear, kNoDay},
      {"01/04/27", DateOrder::kYearMonthDay, DaysOf(2001, 4, 27)},
      {"01/04", DateOrder::kMonthDayYear, kNoDay},
      {"01/04/27/1", DateOrder::kMonthDayYear, kNoDay},
      {"01//04/27", DateOrder::kMonthDayYear, kNoDay},
      {"01/04/270", DateOrder::kMonthDayYear, kNoDay},
      {"001/04/27", DateOrder::kMonthDayYear, kNoDay},
      {"", DateOrder::kMonthDayYear, kNoDay},
      {"<&\"dates\">", DateOrder::kMonthDayYear, kNoDay},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayOfDate(c.text, c.order), c.day) << c.text;
  }
}

TEST(DayOfDateTest, CivilDatesGoBothWays) {
  // Two fixed days anchor the count, since the round trip below would also pass if both functions
  // were off by the same amount.
  EXPECT_EQ(DaysOf(1970, 1, 1), 0);
  EXPECT_EQ(DaysOf(2000, 3, 1), 11017);
  // Starts before 1970 to cover negative days and runs into 2079. Steps of 37 days keep shifting
  // the day of the month.
  for (int64_t day = -800; day < 40000; day += 37) {
    const CivilDate date = CivilOf(day);
    EXPECT_EQ(DaysOf(date.year, date.month, date.day), day);
  }
}

// The order that reads the whole history best wins: real days first, then
// no steps back, then the shortest way from record to record; at a tie the
// separator says.
TEST(RecordDaysTest, OneOrderForTheWholeHistory) {
  // For "03/01/27" and "10/01/27", month first gives 1 March and 1 October, 214 days apart, while
  // day first gives 3 and 10 January, 7 days apart; both orders read two real days without a step
  // back, so the shorter way wins. A lone "04.01.27" is a real day in all three orders with no
  // distance to compare, which leaves the choice to the '.'.
  struct Case {
    const char* what;
    std::vector<const char*> dates;
    // One entry per date, with kNoDay holding the place of an unreadable one.
    std::vector<int64_t> days;
  } cases[] = {
      {"month first, as under C",
       {"12/27/96", "01/03/97"},
       {DaysOf(1996, 12, 27), DaysOf(1997, 1, 3)}},
      {"day first with '/', told by the days past 12",
       {"27/12/96", "03/01/97"},
       {DaysOf(1996, 12, 27), DaysOf(1997, 1, 3)}},
      {"day first with '/', told by the steps: a week, not months",
       {"03/01/27", "10/01/27"},
       {DaysOf(2027, 1, 3), DaysOf(2027, 1, 10)}},
      {"month first where both read forward a week",
       {"01/03/27", "01/10/27"},
       {DaysOf(2027, 1, 3), DaysOf(2027, 1, 10)}},
      {"day first with '.', a tie broken by the separator",
       {"04.01.27"},
       {DaysOf(2027, 1, 4)}},
      {"year first with '-'", {"27-01-04"}, {DaysOf(2027, 1, 4)}},
      {"a record that reads as no day",
       {"01/04/27", "garbage", "01/11/27"},
       {DaysOf(2027, 1, 4), kNoDay, DaysOf(2027, 1, 11)}},
  };
  for (const Case& c : cases) {
    // Names the case in a failure, which would otherwise show just two lists of day numbers.
    SCOPED_TRACE(c.what);
    std::vector<StatRecord> records;
    for (const char* date : c.dates) {
      // The counts are zero because RecordDays looks at the date text alone.
      records.push_back(MakeRecord(date, {0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
    EXPECT_EQ(RecordDays(records), c.days);
  }
}

}  // namespace
}  // namespace quill
