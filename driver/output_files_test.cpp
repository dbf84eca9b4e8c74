// The report and the statistics file told from the inputs by the file
// their handles have open, whole runs in memory.
#include "driver/output_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "testing/memory_files.h"
#include "testing/quill_process.h"
#include "testing/run.h"

namespace quill {
namespace {

// Needed where a test compares the console's whole output and not just its end.
const std::string kBanner = "\r\nQuillon/OS2 v0.1.7\r\n\r\n";
const char* const kOld = kOldList;
const char* const kNew = kNewList;
// One line is enough for these lists to complete a run; the tests that need a run to stop put an
// empty sysop list instead.
const char kSysops[] = "2:5020/1 The node\r\n";
const std::string kHistory = kExampleRecord;

// The files of a run; `outputs` are the OUTFILE and STATFILE lines.
void PutRun(MemoryFiles& files, const std::string& outputs) {
  files.Put("OLD.PNT", kOld);
  files.Put("NEW.PNT", kNew);
  files.Put("SYSOPS.LST", kSysops);
  files.Put("STATS.DAT", kHistory);
  // The output lines go in before COMPLETE., after the lists. ExpectInputsKept spells out the same
  // text, so the two must change together.
  files.Put("quill.cfg",
            "OLDPOINTLIST OLD.PNT\r\nNEWPOINTLIST NEW.PNT\r\n"
            "SYSOPLIST SYSOPS.LST\r\n" +
                outputs + "COMPLETE.\r\n");
}

// The inputs and the history are as they were.
void ExpectInputsKept(const MemoryFiles& files, const std::string& outputs) {
  EXPECT_EQ(files.Get("OLD.PNT"), kOld);
  EXPECT_EQ(files.Get("NEW.PNT"), kNew);
  EXPECT_EQ(files.Get("SYSOPS.LST"), kSysops);
  EXPECT_EQ(files.Get("STATS.DAT"), kHistory);
  EXPECT_EQ(files.Get("quill.cfg"),
            "OLDPOINTLIST OLD.PNT\r\nNEWPOINTLIST NEW.PNT\r\n"
            "SYSOPLIST SYSOPS.LST\r\n" +
                outputs + "COMPLETE.\r\n");
}

// The check by name in CreateReport or OpenStatistics finds nothing wrong here; the refusal has to
// come from the identity of the file that the handle has open.
TEST(OutputFilesTest, AnOutputWhoseNameComesToMeanAnInputIsRefusedUncut) {
  // Each name is missing when it is looked up, and its opening lands on
  // another file, as a link pointed elsewhere meanwhile does.
  const std::string report_first = "OUTFILE REP.LNK\r\nSTATFILE STATS.DAT\r\n";
  const std::string stat_link = "OUTFILE REPORT.TXT\r\nSTATFILE STAT.LNK\r\n";
  const std::string input =
      "an input of this run (the configuration or a list it names); quill "
      "never writes over it";
  // REPORT.TXT in the last case is not among the files put beforehand: the run creates it as its
  // report, and the statistics link then lands on it.
  struct Case {
    const char* what;
    std::string outputs;
    const char* link;
    const char* target;
    std::string note;
  } cases[] = {
      {"the report on the old list", report_first, "REP.LNK", "OLD.PNT", input},
      {"the report on the sysop list", report_first, "REP.LNK", "SYSOPS.LST",
       input},
      {"the report on the configuration", report_first, "REP.LNK", "quill.cfg",
       input},
      {"the report on the statistics file", report_first, "REP.LNK",
       "STATS.DAT",
       "a statistics file of this run; quill never writes its report over "
       "it"},
      {"the statistics file on the new list", stat_link, "STAT.LNK", "NEW.PNT",
       input},
      {"the statistics file on the report", stat_link, "STAT.LNK", "REPORT.TXT",
       "the report of this run; quill never writes its statistics record "
       "into it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    PutRun(files, c.outputs);
    files.OpenInstead(c.link, c.target);
    EXPECT_EQ(RunOn(files, {}), kExitStopped);
    EXPECT_EQ(files.standard_error,
              "quill: " + std::string(c.link) + ": " + c.note + "\n");
    const std::string stop =
        " Error! Unable to open " + std::string(c.link) + "\r\n";
    const std::string& console = files.standard_output;
    // Stops the test when the console text is too short; the subtraction below would wrap round
    // and substr would throw.
    ASSERT_GE(console.size(), stop.size());
    EXPECT_EQ(console.substr(console.size() - stop.size()), stop);
    // Holds for the report because CreateReport opens the file without emptying it and empties it
    // only once its identity has passed.
    ExpectInputsKept(files, c.outputs);
    EXPECT_EQ(files.OpenHandles(), 0);
  }
}

TEST(OutputFilesTest, BothOutputsLandingOnTheHistoryLeaveItAsItWas) {
  // The statistics file's name means OTHER.STA when the configuration is
  // read, and both names' openings land on REAL.STA: the history is open,
  // and known by its handle, before the report is opened.
  MemoryFiles files;
  PutRun(files, "OUTFILE REP.LNK\r\nSTATFILE STAT.LNK\r\n");
  files.Put("STAT.LNK", "other\r\n");
  files.Put("REAL.STA", kHistory);
  files.OpenInstead("STAT.LNK", "REAL.STA");
  files.OpenInstead("REP.LNK", "REAL.STA");
  EXPECT_EQ(RunOn(files, {}), kExitStopped);
  EXPECT_EQ(files.standard_output,
            kBanner + " Error! Unable to open REP.LNK\r\n");
  EXPECT_EQ(files.standard_error,
            "quill: REP.LNK: a statistics file of this run; quill never "
            "writes its report over it\n");
  EXPECT_EQ(files.Get("REAL.STA"), kHistory);
  EXPECT_EQ(files.Get("STAT.LNK"), "other\r\n");
  EXPECT_EQ(files.OpenHandles(), 0);
}

TEST(OutputFilesTest, AListWhoseNameComesToMeanTheReportLeavesTheReport) {
  // Last week's report is there; the old list's name means a list when it
  // is looked up and its opening lands on the report. The list is open
  // before the report is, so the report is refused as an input: never
  // emptied, never read as its own list, though its OUTFILE line comes
  // first.
  const std::string last_week = "last week's report\r\n";
  MemoryFiles files;
  files.Put("OLD.LNK", kOld);
  files.Put("NEW.PNT", kNew);
  files.Put("REPORT.TXT", last_week);
  files.Put("STATS.DAT", kHistory);
  const std::string config =
      "OUTFILE REPORT.TXT\r\nOLDPOINTLIST OLD.LNK\r\nNEWPOINTLIST "
      "NEW.PNT\r\nSTATFILE STATS.DAT\r\nCOMPLETE.\r\n";
  files.Put("quill.cfg", config);
  files.OpenInstead("OLD.LNK", "REPORT.TXT");
  EXPECT_EQ(RunOn(files, {}), kExitStopped);
  EXPECT_EQ(files.standard_output,
            kBanner + " Error! Unable to open REPORT.TXT\r\n");
  EXPECT_EQ(files.Get("REPORT.TXT"), last_week);
  EXPECT_EQ(files.Get("STATS.DAT"), kHistory);
  EXPECT_EQ(files.OpenHandles(), 0);
}

TEST(OutputFilesTest, ALostConsoleFailsARunOnlyWhenItHeldTheReportOrRecord) {
  struct Case {
    const char* what;
    std::string outputs;
    int exit_code;
    size_t records;  // in STATS.DAT after the run
  } cases[] = {
      {"the console alone", "OUTFILE REPORT.TXT\r\nSTATFILE STATS.DAT\r\n",
       kExitComplete, 2},
      // The report failed: no record.
      {"the report on standard output", "OUTFILE \r\nSTATFILE STATS.DAT\r\n",
       kExitStopped, 1},
      {"the record on standard output", "OUTFILE REPORT.TXT\r\nSTATFILE \r\n",
       kExitStopped, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    PutRun(files, c.outputs);
    files.FailStandardOutput(EPIPE);
    EXPECT_EQ(RunOn(files, {}), c.exit_code);
    EXPECT_NE(
        files.standard_error.find("quill: standard output: Broken pipe\n"),
        std::string::npos)
        << files.standard_error;
    const std::string history = files.Get("STATS.DAT");
    EXPECT_EQ(history.substr(0, kHistory.size()), kHistory);
    EXPECT_EQ(std::count(history.begin(), history.end(), '\n'),
              static_cast<long>(c.records));
    EXPECT_EQ(files.OpenHandles(), 0);
  }
}

// The names of the current directory of `files`, sorted.
std::vector<std::string> SortedNames(MemoryFiles& files) {
  std::vector<std::string> names = files.Names("");
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputFilesTest, LastWeeksReportStaysUntilThisWeeksIsComplete) {
  const std::string last_week = "last week's report\r\n";
  const std::string outputs = "OUTFILE REPORT.TXT\r\nSTATFILE STATS.DAT\r\n";
  struct Case {
    const char* what;
    void (*arrange)(MemoryFiles& files);
  } cases[] = {
      {"the sysop list runs out",
       [](MemoryFiles& files) { files.Put("SYSOPS.LST", ""); }},
      {"a list that cannot be read",
       [](MemoryFiles& files) { files.FailReadsAfter("NEW.PNT", 10, EIO); }},
      {"a missing keyword",
       [](MemoryFiles& files) {
         files.Put("quill.cfg",
                   "OLDPOINTLIST OLD.PNT\r\nOUTFILE REPORT.TXT\r\n"
                   "COMPLETE.\r\n");
       }},
      {"a full disk", [](MemoryFiles& files) { files.SetCapacity(300); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    PutRun(files, outputs);
    files.Put("REPORT.TXT", last_week);
    c.arrange(files);
    const std::vector<std::string> names = SortedNames(files);
    EXPECT_EQ(RunOn(files, {}), kExitStopped);
    EXPECT_EQ(files.Get("REPORT.TXT"), last_week);
    EXPECT_EQ(files.Get("STATS.DAT"), kHistory);
    EXPECT_EQ(SortedNames(files), names);
    EXPECT_EQ(files.OpenHandles(), 0);
  }
  // A run that completes puts its report in the old one's place.
  MemoryFiles files;
  PutRun(files, outputs);
  files.Put("REPORT.TXT", last_week);
  const std::vector<std::string> names = SortedNames(files);
  EXPECT_EQ(RunOn(files, {}), kExitComplete);
  EXPECT_NE(files.Get("REPORT.TXT").find("Boss,2:5020/1"), std::string::npos);
  EXPECT_EQ(SortedNames(files), names);
  // Where no new file can be made beside it, the report is written in its
  // place, as a report always was, after a note naming it as it is spelt
  // on disk.
  MemoryFiles in_place;
  PutRun(in_place, outputs);
  in_place.Put("report.txt", last_week);
  in_place.RefuseCreationIn("", EACCES);
  EXPECT_EQ(RunOn(in_place, {}), kExitComplete);
  EXPECT_EQ(in_place.standard_error,
            "quill: report.txt: no new file can be made beside it "
            "(Permission denied); the report is written in its place\n");
  EXPECT_EQ(in_place.Get("report.txt"), files.Get("REPORT.TXT"));
}

TEST(OutputFilesTest,
     AHistoryMadeMeanwhileInTheReplacedReportsPlaceTakesTheRecord) {
  // Another run creates the history just after this one's new report has
  // replaced last week's; the file system gives the new history the number
  // of the file the rename set free. It is no report of this run: it takes
  // the record.
  MemoryFiles files;
  PutRun(files, "OUTFILE REPORT.TXT\r\nSTATFILE STATS.DAT\r\n");
  files.Remove("STATS.DAT");
  files.Put("REPORT.TXT", "last week's report\r\n");
  files.PutAfterRenameTo("REPORT.TXT", "STATS.DAT", kHistory);
  EXPECT_EQ(RunOn(files, {}), kExitComplete);
  EXPECT_EQ(files.standard_error, "");
  const std::string history = files.Get("STATS.DAT");
  EXPECT_EQ(history.substr(0, kHistory.size()), kHistory);
  EXPECT_GT(history.size(), kHistory.size());
  EXPECT_NE(files.Get("REPORT.TXT").find("Boss,2:5020/1"), std::string::npos);
  EXPECT_EQ(files.OpenHandles(), 0);
}

TEST(OutputFilesTest, AnInputThatCannotBeToldFromTheOutputsStopsTheRun) {
  // The configuration's names are upper-cased: old.pnt is found only by
  // listing the directory, and that listing fails once.
  struct Case {
    int32_t error;
    const char* reason;
  } cases[] = {{EIO, "Input/output error"}, {EMFILE, "Too many open files"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    MemoryFiles files;
    const std::string config =
        "OLDPOINTLIST old.pnt\r\nNEWPOINTLIST NEW.PNT\r\nOUTFILE old.pnt\r\n"
        "COMPLETE.\r\n";
    files.Put("old.pnt", kOld);
    files.Put("NEW.PNT", kNew);
    files.Put("quill.cfg", config);
    files.FailListing("", c.error, 1);
    EXPECT_EQ(RunOn(files, {}), kExitStopped);
    // The note, written after the failed listing, names the file found.
    EXPECT_EQ(files.standard_error,
              "quill: old.pnt: " + std::string(c.reason) + "\n");
    EXPECT_EQ(files.standard_output,
              kBanner + " Error! Unable to open OLD.PNT\r\n");
    EXPECT_EQ(files.Get("old.pnt"), kOld);
    EXPECT_EQ(files.Get("quill.cfg"), config);
    EXPECT_EQ(files.OpenHandles(), 0);
  }
}

TEST(OutputFilesTest, AStatisticsFileThisRunCreatedGoesWithARunWithoutRecord) {
  // `history` tells a missing file (nullptr) from an empty one (""). Both have no record when the
  // run stops, but only the file that this run created may be removed. An empty `sysops` stops the
  // run before its record is in.
  struct Case {
    const char* what;
    const char* history;  // nullptr: none before the run
    const char* sysops;
    int exit_code;
    bool kept;
  } cases[] = {
      {"created, the sysop list runs out", nullptr, "", kExitStopped, false},
      {"created, the run completes", nullptr, kSysops, kExitComplete, true},
      {"there before, empty, the sysop list runs out", "", "", kExitStopped,
       true},
      {"there before, the sysop list runs out", kHistory.c_str(), "",
       kExitStopped, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    PutRun(files, "OUTFILE REPORT.TXT\r\nSTATFILE STATS.DAT\r\n");
    // PutRun has stored a history, so it is taken away first and put back only when the case has
    // one.
    files.Remove("STATS.DAT");
    if (c.history != nullptr) files.Put("STATS.DAT", c.history);
    files.Put("SYSOPS.LST", c.sysops);
    EXPECT_EQ(RunOn(files, {}), c.exit_code);
    EXPECT_EQ(files.Exists("STATS.DAT"), c.kept);
    // A null `history` never gets here: the rows that stop and keep the file both have a text to
    // compare with.
    if (c.exit_code != kExitComplete && c.kept) {
      EXPECT_EQ(files.Get("STATS.DAT"), c.history);
    }
    // The first 8 characters are the date, which changes with the day of the run, so the
    // comparison starts after them. As it runs to the end of the file, a second record would fail
    // it.
    if (c.exit_code == kExitComplete) {
      // One record, of today.
      EXPECT_EQ(files.Get("STATS.DAT").substr(8), kListsRecordAfterDate);
    }
    EXPECT_EQ(files.OpenHandles(), 0);
  }
}

}  // namespace
}  // namespace quill
