// Each list read once: whole runs on lists large enough to be compared in
// ranges, on every processor and on one, with and without ANYORDER, and the
// bytes that the reads of each list gave, through every handle, against the
// list's size. A run that read a list a second time to count it, or
// planned its cuts by reading much of a list, reads about twice as much.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "testing/memory_files.h"
#include "testing/one_processor.h"
#include "testing/pointlists.h"
#include "testing/run.h"

namespace quill {
namespace {

// How many times its size each list was read.
struct ReadRatios {
  int code = 0;
  double old_list = 0;
  double new_list = 0;
};

ReadRatios RunAndMeasure(const std::string& old_bytes,
                         const std::string& new_bytes, bool any_order,
                         bool one_processor) {
  MemoryFiles files;
  files.Put("OLD.PNT", old_bytes);
  files.Put("NEW.PNT", new_bytes);
  files.Put("quill.cfg", std::string("OLDPOINTLIST OLD.PNT\r\n"
                                     "NEWPOINTLIST NEW.PNT\r\n"
                                     "STATFILE STATS.DAT\r\n"
                                     "OUTFILE REPORT.TXT\r\n") +
                             (any_order ? "ANYORDER\r\n" : "") +
                             "COMPLETE.\r\n");
  std::optional<OneProcessor> held;
  if (one_processor) held.emplace();
  ReadRatios ratios;
  ratios.code = RunOn(files, {});
  held.reset();
  ratios.old_list = static_cast<double>(files.BytesReadOf("OLD.PNT")) /
                    static_cast<double>(old_bytes.size());
  ratios.new_list = static_cast<double>(files.BytesReadOf("NEW.PNT")) /
                    static_cast<double>(new_bytes.size());
  return ratios;
}

// Each list of the pair that `seed` makes, disturbed in each way, is read
// once, and twice at most under ANYORDER, on every processor and on one.
void ExpectEachListReadOnce(uint32_t seed) {
  struct Case {
    const char* what;
    Disorder disorder;  // of both lists
    bool any_order;
    double most;             // times each list's size that its reads may give
    bool unchanged = false;  // the new list is the old one: a short report
  } cases[] = {
      {"sorted", {}, false, 1.1},
      {"out of order", {.swapped_nodes = 40, .twice_points = 40}, false, 1.1},
      // One range meets a point out of order, which refuses it its turn:
      // the run's thread merges it again, the ranges after it go on.
      {"unchanged, one point out of order",
       {.swapped_points = 1},
       false,
       1.2,
       true},
      // The ranges merged ahead of their turns read their whole ranges, and
      // each meets points out of order, which refuses it its turn.
      {"unchanged, points out of order everywhere",
       {.swapped_points = 1000},
       false,
       1.1,
       true},
      {"sorted, ANYORDER", {}, true, 2.1},
      {"out of order, ANYORDER",
       {.swapped_nodes = 300, .swapped_points = 300},
       true,
       2.1},
  };
  std::mt19937 rng(seed);
  const TestList old_list = RandomList(rng, kLargeLists);
  // Lists large enough for ranges.
  ASSERT_GE(old_list.size(), size_t{1500});
  const TestList new_list = Edit(old_list, rng, kLargeLists);
  for (const Case& c : cases) {
    TestList old_disturbed = old_list, new_disturbed = new_list;
    Disturb(rng, old_disturbed, c.disorder);
    Disturb(rng, new_disturbed, c.disorder);
    const ByteForm form{.ends = LineEnds::kMixed, .open_percent = 30};
    const std::string old_bytes = ListBytes(old_disturbed, rng, form);
    const std::string new_bytes =
        c.unchanged ? old_bytes : ListBytes(new_disturbed, rng, form);
    ASSERT_GT(new_bytes.size(), size_t{4} << 20);
    for (bool one_processor : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << c.what << ", seed " << seed
                   << (one_processor ? ", one processor" : ""));
      const ReadRatios ratios =
          RunAndMeasure(old_bytes, new_bytes, c.any_order, one_processor);
      EXPECT_EQ(ratios.code, 0);
      EXPECT_LE(ratios.old_list, c.most);
      EXPECT_LE(ratios.new_list, c.most);
      // Every byte of each list was read.
      EXPECT_GE(ratios.old_list, 1.0);
      EXPECT_GE(ratios.new_list, 1.0);
    }
  }
}

// Three seeds whose lists are large enough for ranges, each a test of its
// own, so that they run side by side.
TEST(RunReadsTest, EachListIsReadOnceAndTwiceAtMostUnderAnyOrderSeed61) {
  ExpectEachListReadOnce(61);
}

TEST(RunReadsTest, EachListIsReadOnceAndTwiceAtMostUnderAnyOrderSeed63) {
  ExpectEachListReadOnce(63);
}

TEST(RunReadsTest, EachListIsReadOnceAndTwiceAtMostUnderAnyOrderSeed67) {
  ExpectEachListReadOnce(67);
}

}  // namespace
}  // namespace quill
