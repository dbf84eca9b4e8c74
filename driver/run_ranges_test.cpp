// The differential harness of whole runs: random pairs of lists large
// enough to be compared in ranges and counted beside the comparison, run on
// every processor and on one (the single pass, counted afterwards): the
// same report, notes, console, exit code and record, whatever the lists
// hold or the disk does.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "driver/run.h"
#include "platform/worker.h"
#include "testing/memory_files.h"
#include "testing/one_processor.h"
#include "testing/pointlists.h"
#include "testing/run.h"

namespace quill {
namespace {

// What a run leaves behind, less what tells the runs apart (the time in
// the report's head and the console, the date of the record).
struct RunOutcome {
  int code = 0;
  std::string report;  // from its first node block
  std::string notes;
  std::string record;  // after the date
};

// A disk fault of a run: reads of a list, or writes of the report, fail
// past so many bytes (-1: none).
struct RunFault {
  int64_t new_reads_after = -1;
  int64_t report_writes_after = -1;
};

std::string FromFirstBlock(const std::string& report) {
  const size_t at = report.find("\r\nBoss,");
  return at == std::string::npos ? std::string() : report.substr(at);
}

RunOutcome Run(const std::string& old_bytes, const std::string& new_bytes,
               const RunFault& fault, bool one_processor) {
  MemoryFiles files;
  files.Put("OLD.PNT", old_bytes);
  files.Put("NEW.PNT", new_bytes);
  files.Put("quill.cfg",
            "OLDPOINTLIST OLD.PNT\r\nNEWPOINTLIST NEW.PNT\r\n"
            "STATFILE STATS.DAT\r\nOUTFILE REPORT.TXT\r\nCOMPLETE.\r\n");
  if (fault.new_reads_after >= 0) {
    files.FailReadsAfter("NEW.PNT", fault.new_reads_after, EIO);
  }
  if (fault.report_writes_after >= 0) {
    files.FailWritesAfter("REPORT.TXT", fault.report_writes_after, ENOSPC);
  }
  std::optional<OneProcessor> held;
  if (one_processor) held.emplace();
  RunOutcome out;
  out.code = RunOn(files, {});
  held.reset();
  EXPECT_EQ(files.OpenHandles(), 0);
  out.report = FromFirstBlock(files.Get("REPORT.TXT"));
  out.notes = files.standard_error;
  const std::string record = files.Get("STATS.DAT");
  out.record = record.size() > 8 ? record.substr(8) : record;
  return out;
}

void ExpectSameRuns(const std::string& old_bytes, const std::string& new_bytes,
                    const RunFault& fault = {}) {
  const RunOutcome every = Run(old_bytes, new_bytes, fault, false);
  const RunOutcome one = Run(old_bytes, new_bytes, fault, true);
  EXPECT_EQ(every.code, one.code);
  EXPECT_EQ(every.report, one.report);
  EXPECT_EQ(every.notes, one.notes);
  EXPECT_EQ(every.record, one.record);
}

struct LargePair {
  std::string old_bytes;
  std::string new_bytes;
};

LargePair MakeLargePair(uint32_t seed, const Disorder& disorder,
                        int eof_bytes) {
  std::mt19937 rng(seed);
  TestList old_list = RandomList(rng, kLargeLists);
  TestList new_list = Edit(old_list, rng, kLargeLists);
  Disturb(rng, new_list, disorder);
  ByteForm form{.ends = LineEnds::kMixed, .open_percent = 30};
  LargePair pair;
  pair.old_bytes = ListBytes(old_list, rng, form);
  form.eof_bytes = eof_bytes;
  pair.new_bytes = ListBytes(new_list, rng, form);
  return pair;
}

TEST(RunRangesTest, EveryProcessorAndOneGiveTheSameRun) {
  if (UsableCores() < 3) GTEST_SKIP() << "no ranges on fewer than three";
  struct Case {
    const char* what;
    Disorder disorder;
    int eof_bytes;
  } cases[] = {
      {"sorted", {}, 0},
      {"out of order", {.swapped_nodes = 3, .twice_points = 4}, 0},
      {"notes of every kind",
       {.twice_nodes = 2,
        .swapped_points = 12,
        .other_keywords = 12,
        .long_lines = 12,
        .long_boss_lines = 12,
        .odd_names = 40},
       0},
      {"a byte 26 part way", {}, 1},
  };
  uint32_t seed = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LargePair pair = MakeLargePair(++seed, c.disorder, c.eof_bytes);
    ASSERT_GT(pair.new_bytes.size(), size_t{4} << 20);
    ExpectSameRuns(pair.old_bytes, pair.new_bytes);
  }
}

TEST(RunRangesTest, FailingReadsAndWritesEndTheRunsAlike) {
  if (UsableCores() < 3) GTEST_SKIP() << "no ranges on fewer than three";
  const LargePair pair = MakeLargePair(40, {}, 0);
  const auto new_size = static_cast<int64_t>(pair.new_bytes.size());
  for (const RunFault& fault : {RunFault{.new_reads_after = new_size / 3},
                                RunFault{.new_reads_after = new_size - 100},
                                RunFault{.report_writes_after = 100000}}) {
    SCOPED_TRACE(testing::Message()
                 << fault.new_reads_after << " " << fault.report_writes_after);
    ExpectSameRuns(pair.old_bytes, pair.new_bytes, fault);
  }
}

}  // namespace
}  // namespace quill
