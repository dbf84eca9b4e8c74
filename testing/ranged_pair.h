// Test support: one pair of lists compared by the single pass and in
// ranges, on files in memory with the faults of a real disk, and what
// differs between the two; the differential tests and their fuzz target
// share it.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compare/merge.h"
#include "compare/range_split.h"
#include "compare/ranged_compare.h"
#include "count/count_pass.h"
#include "platform/fixed_str.h"
#include "report/change_log.h"
#include "testing/list_pair.h"

namespace quill {

// What a comparison leaves behind.
struct PairOutcome {
  bool ranged = false;  // CompareInRanges took the lists
  std::string report;
  std::string log;  // the entries as the change log has them
  std::string notes;
  ChangeCounts counts;
  ProblemCounts old_problems;
  ProblemCounts new_problems;
  ListCounts old_counts;  // the lists' nodes, points and real points
  ListCounts new_counts;
  bool old_failed = false;
  bool new_failed = false;
  bool old_unended = false;
  bool new_unended = false;
  bool report_failed = false;
  int32_t pending = 0;
  int64_t bytes_read_at = 0;  // by positioned reads, the cuts' included
};

// Faults put on the files before comparing: reads of a list, or writes of
// the report, fail past so many bytes (-1: none).
struct PairFault {
  int64_t old_reads_after = -1;
  int64_t new_reads_after = -1;
  int64_t report_writes_after = -1;
  // The reads of each list that go by unharmed first: those of the cuts,
  // so that the fault meets the merge of the ranges as it meets the single
  // pass's.
  int64_t old_spared_reads = 0;
  int64_t new_spared_reads = 0;
};

// The NOTPOINT names both ways count the lists with: two of the sysop
// names the generator draws (testing/pointlists.h).
inline const std::vector<Str30>& PairNotPoints() {
  static const std::vector<Str30> names = {MakeStr<30>("SYSOP_7"),
                                           MakeStr<30>("SYSOP_12")};
  return names;
}

inline void PutPairFault(ListPair& pair, const PairFault& fault) {
  if (fault.old_reads_after >= 0) {
    pair.disk.files.FailReadsAfter("old.pnt", fault.old_reads_after, EIO,
                                   fault.old_spared_reads);
  }
  if (fault.new_reads_after >= 0) {
    pair.disk.files.FailReadsAfter("new.pnt", fault.new_reads_after, EIO,
                                   fault.new_spared_reads);
  }
  if (fault.report_writes_after >= 0) {
    pair.disk.files.FailWritesAfter("report.txt", fault.report_writes_after,
                                    ENOSPC);
  }
}

// The change log of a comparison, on the pair's disk.
struct PairLog {
  explicit PairLog(ListPair& pair) : file(pair.disk.io) {
    CreateForWriting(file, "log.jsonl");
  }
  EntrySink Sink() { return {TakeEntry, &file}; }
  static void TakeEntry(void* log, const ReportEntry& entry) {
    WriteLogEntry(*static_cast<TextFile*>(log), entry);
  }
  TextFile file;
};

inline PairOutcome FinishPair(ListPair& pair, PairLog& log,
                              const CompareResult& result) {
  PairOutcome out;
  out.log = CloseAndRead(pair.disk, log.file, "log.jsonl");
  out.counts = result.counts;
  out.old_problems = result.old_problems;
  out.new_problems = result.new_problems;
  out.old_counts = result.old_counts;
  out.new_counts = result.new_counts;
  out.old_failed = pair.old_list.read_failed;
  out.new_failed = pair.new_list.read_failed;
  out.old_unended = pair.old_list.unended;
  out.new_unended = pair.new_list.unended;
  out.pending = pair.disk.io.pending_error;
  out.bytes_read_at = pair.disk.files.BytesReadAt();
  FlushTextFile(pair.report);
  out.report_failed = pair.report.write_failed;
  out.report = ReportOf(pair);
  out.notes = pair.disk.files.standard_error;
  return out;
}

// The pair compared by the single pass.
inline PairOutcome CompareSingly(std::string_view old_bytes,
                                 std::string_view new_bytes,
                                 const PairFault& fault = {}) {
  ListPair pair(old_bytes, new_bytes);
  PutPairFault(pair, fault);
  PairLog log(pair);
  SysopLookup no_sysops;
  const CompareResult result = CompareLists(
      pair.old_list, pair.new_list, pair.report, no_sysops, LineChecks::kBoth,
      log.Sink(), {.count = true, .not_points = &PairNotPoints()});
  return FinishPair(pair, log, result);
}

// What cutting the pair into ranges reads, by itself: the bytes of both
// lists, and the reads of each; and what a merge of the ranges reads at
// most besides each list once: the Boss lines at the cuts, with three
// bytes more, and the byte before each, where the single pass would read
// on.
struct CutReads {
  int64_t bytes = 0;
  int64_t old_reads = 0;
  int64_t new_reads = 0;
  int64_t at_cuts = 0;
};

inline CutReads ReadsOfCuts(std::string_view old_bytes,
                            std::string_view new_bytes,
                            const RangeOptions& options) {
  ListPair pair(old_bytes, new_bytes);
  // The reads of opening the lists come before a fault is put.
  const int64_t old_opening = pair.disk.files.ReadsOf("old.pnt");
  const int64_t new_opening = pair.disk.files.ReadsOf("new.pnt");
  RangePlan plan;
  PlanRanges(pair.old_list, static_cast<int64_t>(old_bytes.size()),
             pair.new_list, static_cast<int64_t>(new_bytes.size()),
             options.range_bytes, options.max_ranges, plan);
  int64_t at_cuts = 0;
  for (int i = 1; i < plan.count; ++i) {
    const auto at = static_cast<size_t>(i);
    at_cuts += static_cast<int64_t>(plan.old_first[at].size() +
                                    plan.new_first[at].size() + 8);
  }
  return {pair.disk.files.BytesReadAt(),
          pair.disk.files.ReadsOf("old.pnt") - old_opening,
          pair.disk.files.ReadsOf("new.pnt") - new_opening, at_cuts};
}

// The pair compared in ranges, the reads of the cuts spared the fault;
// where CompareInRanges leaves the lists to the single pass, by the single
// pass, as the run does.
inline PairOutcome CompareRanged(std::string_view old_bytes,
                                 std::string_view new_bytes,
                                 const RangeOptions& options,
                                 PairFault fault = {}) {
  ListPair pair(old_bytes, new_bytes);
  const CutReads cuts = ReadsOfCuts(old_bytes, new_bytes, options);
  fault.old_spared_reads = cuts.old_reads;
  fault.new_spared_reads = cuts.new_reads;
  PutPairFault(pair, fault);
  PairLog log(pair);
  CompareResult result;
  RangeOptions with_log = options;
  with_log.entries = log.Sink();
  with_log.not_points = &PairNotPoints();
  const bool ranged = CompareInRanges(pair.old_list, pair.new_list, pair.report,
                                      with_log, result);
  if (!ranged) {
    SysopLookup no_sysops;
    result = CompareLists(pair.old_list, pair.new_list, pair.report, no_sysops,
                          LineChecks::kBoth, log.Sink(),
                          {.count = true, .not_points = &PairNotPoints()});
  }
  PairOutcome out = FinishPair(pair, log, result);
  out.ranged = ranged;
  return out;
}

inline std::string CountsText(const ListCounts& counts) {
  return std::to_string(counts.nodes) + " " + std::to_string(counts.points) +
         " " + std::to_string(counts.real_points) +
         (counts.out_of_memory ? " out of memory" : "");
}

inline std::string ProblemText(const ProblemCounts& counts) {
  std::string text;
  for (int32_t n : counts.of) text += std::to_string(n) + " ";
  return text;
}

// What differs between the single pass's outcome and the ranges': empty
// when nothing does, else the first thing that does, both ways. A report
// that failed leaves the counts unused (a range's buffer holds entries past
// the failure), so they are compared only when the report did not fail.
inline std::string PairDifference(const PairOutcome& single,
                                  const PairOutcome& ranged) {
  auto differ = [](std::string_view what, const std::string& a,
                   const std::string& b) {
    if (a == b) return std::string();
    return std::string(what) + " differ:\n--- single pass\n" + a +
           "\n--- ranges\n" + b + "\n";
  };
  auto number = [](int64_t n) { return std::to_string(n); };
  std::string d = differ("the reports", single.report, ranged.report);
  if (d.empty()) d = differ("the notes", single.notes, ranged.notes);
  if (d.empty()) {
    d = differ("the report's failure", number(single.report_failed),
               number(ranged.report_failed));
  }
  if (d.empty()) {
    d = differ("the pending errors", number(single.pending),
               number(ranged.pending));
  }
  if (!d.empty() || single.report_failed) return d;
  d = differ("the change logs", single.log, ranged.log);
  if (!d.empty()) return d;
  const ChangeCounts& a = single.counts;
  const ChangeCounts& b = ranged.counts;
  d = differ("the counts of new, deleted and changed points",
             number(a.new_count) + " " + number(a.deleted_count) + " " +
                 number(a.changed_count),
             number(b.new_count) + " " + number(b.deleted_count) + " " +
                 number(b.changed_count));
  if (d.empty()) {
    d = differ("the old list's problems", ProblemText(single.old_problems),
               ProblemText(ranged.old_problems));
  }
  if (d.empty()) {
    d = differ("the new list's problems", ProblemText(single.new_problems),
               ProblemText(ranged.new_problems));
  }
  if (d.empty()) {
    d = differ("the lists' failures",
               number(single.old_failed) + number(single.new_failed),
               number(ranged.old_failed) + number(ranged.new_failed));
  }
  // A list whose read failed is not counted, and neither list's unended
  // last line is noted: the run stops. (Which lines were read before the
  // failure may differ: the single pass reads each list's first Boss line
  // at once, a range only when its merge comes to it.)
  if (d.empty() && !single.old_failed && !single.new_failed) {
    d = differ("the lists' unended last lines",
               number(single.old_unended) + number(single.new_unended),
               number(ranged.old_unended) + number(ranged.new_unended));
  }
  if (d.empty() && !single.old_failed && !single.new_failed) {
    d = differ("the old list's counts", CountsText(single.old_counts),
               CountsText(ranged.old_counts));
    if (d.empty()) {
      d = differ("the new list's counts", CountsText(single.new_counts),
                 CountsText(ranged.new_counts));
    }
  }
  return d;
}

}  // namespace quill
