#include "driver/run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/dates.h"
#include "platform/line_window.h"
#include "platform/worker.h"
#include "report/report_texts.h"
#include "testing/locales.h"
#include "testing/memory_files.h"
#include "testing/one_processor.h"
#include "testing/refused_allocations.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"
#include "testing/threads.h"
#include "testing/utc_zone.h"

namespace quill {
namespace {

TEST(ElapsedMsTest, ARunThatPassesMidnightKeepsItsRealLength) {
  struct Case {
    int32_t start_ms, now_ms, elapsed_ms;
  };
  constexpr int32_t kDay = 86400000;
  const Case cases[] = {
      {1000, 1120, 120},           {5000, 5000, 0},
      {kDay - 10, 10, 20},         {kDay - 1500, 0, 1500},
      {43200000, 43212500, 12500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElapsedMs(c.start_ms, c.now_ms), c.elapsed_ms)
        << c.start_ms << " -> " << c.now_ms;
  }
}

// Runs quill on the real files of `dir`, in it as the current directory, on
// the configuration `config`, its console caught in `console`; the exit
// code.
int RunInDirectory(const ScratchDir& dir, const std::string& config,
                   std::string& console) {
  dir.Write("quill.cfg", config);
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr) return -1;
  int saved_out = ::dup(1);
  int console_fd = ::open(dir.File("console").c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ::dup2(console_fd, 1);
  ::close(console_fd);
  int code = ::chdir(dir.path.c_str()) == 0 ? RunOn(SystemFiles(), {}) : -1;
  ::dup2(saved_out, 1);
  ::close(saved_out);
  console = dir.Read("console");
  if (::chdir(here) != 0) return -1;
  return code;
}

TEST(RunQuillTest, EveryEndReturnsItsExitCodeToTheCaller) {
  const std::string banner = "\r\nQuillon/OS2 v0.1.7\r\n\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* config;  // nullptr: no quill.cfg
    int exit_code;
    std::string console_start;
    std::string notes;  // standard error, whole
  } cases[] = {
      {"usage",
       {"-?"},
       nullptr,
       kExitComplete,
       banner + " Usage: quill [config]\r\n",
       ""},
      {"two arguments, both configurations",
       {"quill.cfg", "quill.cfg"},
       "OLDPOINTLIST old.pnt\r\nNEWPOINTLIST new.pnt\r\nOUTFILE r.txt\r\n",
       kExitStopped,
       banner + " Usage: quill [config]\r\n",
       "quill: 2 arguments; quill takes one, the name of its configuration "
       "file\n"},
      {"help asked for",
       {"--help"},
       nullptr,
       kExitComplete,
       banner + " Usage: quill [config]\r\n Compares",
       ""},
      {"a mistyped option",
       {"--bogus"},
       nullptr,
       kExitStopped,
       banner + " Error! Unable to open --bogus\r\n",
       "quill: --bogus: No such file or directory\n"
       "quill: --bogus: no option of quill either; quill --help lists what "
       "quill takes\n"},
      {"a configuration whose name begins with a dash",
       {"-x.cfg"},
       "OLDPOINTLIST old.pnt\r\nNEWPOINTLIST new.pnt\r\nOUTFILE r.txt\r\n",
       kExitComplete,
       banner + " Please, wait... Complete [",
       ""},
      {"no configuration",
       {},
       nullptr,
       kExitStopped,
       banner + " Error! Unable to open quill.cfg\r\n",
       "quill: quill.cfg: No such file or directory\n"},
      {"missing keyword",
       {},
       "OLDPOINTLIST old.pnt\r\n",
       kExitStopped,
       banner + " Error! Missing NEWPOINTLIST in quill.cfg\r\n",
       ""},
      {"completed",
       {},
       "OLDPOINTLIST old.pnt\r\nNEWPOINTLIST new.pnt\r\nOUTFILE r.txt\r\n",
       kExitComplete,
       banner + " Please, wait... Complete [",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    files.Put("old.pnt", "Boss,2:5020/1\r\n");
    files.Put("new.pnt", "Boss,2:5020/1\r\n");
    if (c.config != nullptr) {
      files.Put("quill.cfg", c.config);
      files.Put("-x.cfg", c.config);
    }
    EXPECT_EQ(RunOn(files, c.args), c.exit_code);
    EXPECT_EQ(files.standard_output.substr(0, c.console_start.size()),
              c.console_start);
    EXPECT_EQ(files.standard_error, c.notes);
    EXPECT_EQ(files.OpenHandles(), 0);
  }
}

TEST(RunQuillTest, AReportThatFailsAsItIsClosedStopsTheRunBeforeTheRecord) {
  // The report is short: all of it waits in its buffer until it is closed,
  // and the write at the close is the one that fails, on a disk that has
  // room for 10 more bytes. The report is new: it is written in place.
  MemoryFiles files;
  const std::string config =
      "OLDPOINTLIST old.pnt\r\nNEWPOINTLIST new.pnt\r\n"
      "OUTFILE r.txt\r\nSTATFILE stat.dat\r\n";
  const std::string old_list = "Boss,2:5020/1\r\nPoint,1,a,b,c,d,e\r\n";
  const std::string new_list = "Boss,2:5020/1\r\n";
  const std::string history = "earlier\r\n";
  files.Put("old.pnt", old_list);
  files.Put("new.pnt", new_list);
  files.Put("stat.dat", history);
  files.Put("quill.cfg", config);
  files.SetCapacity(static_cast<int64_t>(old_list.size() + new_list.size() +
                                         history.size() + config.size()) +
                    10);
  EXPECT_EQ(RunOn(files, {}), kExitStopped);
  EXPECT_EQ(files.standard_output,
            "\r\nQuillon/OS2 v0.1.7\r\n\r\n Please, wait...  Error! Unable to "
            "write R.TXT\r\n");
  EXPECT_EQ(files.standard_error, "quill: R.TXT: No space left on device\n");
  EXPECT_EQ(files.Get("stat.dat"), history);
  EXPECT_EQ(files.Get("R.TXT").size(), 10u);
  EXPECT_EQ(files.OpenHandles(), 0);
}

// A list of `nets` nets of 50 nodes with `points` points each, each node
// closed by a comment line; in the `edition` 1 every point's speed differs
// from edition 0.
std::string BigList(int nets, int points, int edition) {
  std::string text;
  for (int net = 1; net <= nets; ++net) {
    for (int node = 1; node <= 50; ++node) {
      text += "Boss,2:" + std::to_string(1000 + net) + "/" +
              std::to_string(100 + node) + "\r\n";
      for (int p = 1; p <= points; ++p) {
        text += "Point," + std::to_string(p) + ",Station,Town,Sysop_" +
                std::to_string(p % 13) + ",-Unpublished-," +
                (edition ? "9600" : "2400") + ",XA\r\n";
      }
      text += ";\r\n";
    }
  }
  return text;
}

// One run of quill in this process on `files`, on the configuration
// `config`; the exit code. The console is files.standard_output.
int RunInMemory(MemoryFiles& files, const std::string& config) {
  files.Put("quill.cfg", config);
  int code = RunOn(files, {});
  // Whatever its end, a run gives back every file it opened.
  EXPECT_EQ(files.OpenHandles(), 0);
  return code;
}

// The configuration of a run on OLD.PNT and NEW.PNT, with `more` lines.
std::string BigConfig(const std::string& more) {
  return "OLDPOINTLIST OLD.PNT\r\nNEWPOINTLIST NEW.PNT\r\n"
         "STATFILE STATS.DAT\r\n" +
         more + "COMPLETE.\r\n";
}

// A record of an earlier run.
const char kEarlierRecord[] =
    "12/19/00\x01"
    "1\x02"
    "1\x03"
    "2\x04"
    "2\x05"
    "0\x06"
    "0\x07"
    "1\x08"
    "1\x0b"
    "0\r\n";

// The stops that come while the lists are being counted on threads of their
// own: each ends the run with its line and code, appends no record and
// leaves no thread behind.
class StopWithThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    threads_ = ThreadsAtRest();
    if (UsableCores() < 2) GTEST_SKIP() << "one processor: no thread runs";
    // 20 nets of 50 nodes of 100 points: 100,000 points, 7 MB a list.
    files_.Put("OLD.PNT", BigList(20, 100, 0));
    files_.Put("NEW.PNT", BigList(20, 100, 1));
    files_.Put("STATS.DAT", kEarlierRecord);
  }
  void TearDown() override {
    // A test skipped on one processor ran nothing and put no history.
    if (IsSkipped()) return;
    EXPECT_TRUE(ThreadsBackTo(threads_));
    EXPECT_EQ(files_.Get("STATS.DAT"), kEarlierRecord);
  }

  MemoryFiles files_;
  int threads_ = 0;  // the process's threads before the run
};

TEST_F(StopWithThreadsTest, TheSysopListRunsOut) {
  // The second changed node finds no line for its header.
  files_.Put("SYSOPS.LST", "2:1001/101 The first node\r\n");
  int code = RunInMemory(
      files_, BigConfig("SYSOPLIST SYSOPS.LST\r\nOUTFILE REPORT.TXT\r\n"));
  EXPECT_EQ(code, kExitStopped);
  const std::string& console = files_.standard_output;
  EXPECT_NE(console.find("Error! Unexpected end of SysopsList"),
            std::string::npos)
      << console;
}

TEST_F(StopWithThreadsTest, TheReportCannotBeWritten) {
  // The disk has room for 100 kB more than it holds: the report, which gets
  // two entries for each of 100,000 points, fails during the merge.
  const std::string config = BigConfig("OUTFILE REPORT.TXT\r\n");
  files_.Put("quill.cfg", config);
  int64_t used = 0;
  for (const char* name : {"OLD.PNT", "NEW.PNT", "STATS.DAT", "quill.cfg"}) {
    used += static_cast<int64_t>(files_.Get(name).size());
  }
  files_.SetCapacity(used + 100000);
  int code = RunInMemory(files_, config);
  EXPECT_EQ(code, kExitStopped);
  const std::string& console = files_.standard_output;
  EXPECT_NE(console.find(" Error! Unable to write REPORT.TXT\r\n"),
            std::string::npos)
      << console;
}

TEST_F(StopWithThreadsTest, AListFailsPartWay) {
  // Every read of the new list past its first MiB, which ends inside node
  // 2:1004/147, fails, in the comparison and in the thread that counts it
  // alike. The report keeps what was written before the stop, up to the
  // node before, and gets no totals.
  files_.FailReadsAfter("NEW.PNT", 1 << 20, EIO);
  int code = RunInMemory(files_, BigConfig("OUTFILE REPORT.TXT\r\n"));
  EXPECT_EQ(code, kExitStopped);
  const std::string& console = files_.standard_output;
  EXPECT_NE(console.find(" Error! Unable to read NEW.PNT\r\n"),
            std::string::npos)
      << console;
  const std::string report = files_.Get("REPORT.TXT");
  EXPECT_NE(report.find("2:1004/146"), std::string::npos);
  EXPECT_EQ(report.find(kTotalsTitle), std::string::npos);
}

TEST_F(StopWithThreadsTest, AListCannotBeRead) {
  // Reading a process's memory from offset 0 fails: nothing is mapped
  // there. The old list's thread is still counting when the merge stops.
  if (::access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc";
  ScratchDir dir;
  dir.Write("OLD.PNT", files_.Get("OLD.PNT"));
  dir.Write("STATS.DAT", kEarlierRecord);
  std::string console;
  int code =
      RunInDirectory(dir,
                     "OLDPOINTLIST OLD.PNT\r\nNEWPOINTLIST /proc/self/mem\r\n"
                     "STATFILE STATS.DAT\r\nOUTFILE REPORT.TXT\r\n"
                     "COMPLETE.\r\n",
                     console);
  EXPECT_EQ(code, kExitStopped);
  EXPECT_NE(console.find(" Error! Unable to read /PROC/SELF/MEM\r\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(dir.Read("STATS.DAT"), kEarlierRecord);
}

TEST(RunWithThreadsTest, ACompletedRunCountsTheSameOnAnyNumberOfProcessors) {
  // On one processor the single pass counts the lists; on more, the larger
  // ones (11 MB) are compared and counted in ranges.
  struct Case {
    int nets, points;
    std::string record;  // after the date
  } cases[] = {
      // 200 nodes and 6000 points in each list, 13 names in each of 4 nets,
      // and every point changed.
      {4, 30,
       "\x01"
       "200\x02"
       "200\x03"
       "6000\x04"
       "6000\x05"
       "0\x06"
       "0\x07"
       "52\x08"
       "52\x0b"
       "6000\r\n"},
      // 2000 nodes and 180,000 points, 13 names in each of 40 nets.
      {40, 90,
       "\x01"
       "2000\x02"
       "2000\x03"
       "180000\x04"
       "180000\x05"
       "0\x06"
       "0\x07"
       "520\x08"
       "520\x0b"
       "180000\r\n"},
  };
  const int threads = ThreadsAtRest();
  for (const Case& c : cases) {
    const std::string old_list = BigList(c.nets, c.points, 0);
    const std::string new_list = BigList(c.nets, c.points, 1);
    // The report's blocks and totals and the notes: compared in ranges on
    // every processor (the larger lists), by the single pass on one.
    std::string blocks[2], notes[2];
    for (bool one : {false, true}) {
      SCOPED_TRACE(std::to_string(c.nets) + " nets" +
                   (one ? ", one processor" : ", every processor"));
      MemoryFiles files;
      files.Put("OLD.PNT", old_list);
      files.Put("NEW.PNT", new_list);
      std::optional<OneProcessor> held;
      if (one) {
        held.emplace();
        ASSERT_TRUE(held->held);
      }
      int code = RunInMemory(files, BigConfig("OUTFILE REPORT.TXT\r\n"));
      held.reset();
      EXPECT_EQ(code, kExitComplete) << files.standard_output;
      EXPECT_TRUE(ThreadsBackTo(threads));
      EXPECT_EQ(files.OpenHandles(), 0);  // every file it opened is closed
      const std::string record = files.Get("STATS.DAT");
      ASSERT_GT(record.size(), 8u);
      EXPECT_EQ(record.substr(8), c.record);
      const std::string report = files.Get("REPORT.TXT");
      ASSERT_NE(report.find("\r\nBoss,"), std::string::npos);
      blocks[one] = report.substr(report.find("\r\nBoss,"));
      notes[one] = files.standard_error;
    }
    EXPECT_EQ(blocks[0], blocks[1]);
    EXPECT_EQ(notes[0], notes[1]);
  }
}

// One run in memory whose standard error is caught in `errors`.
int RunCatchingErrors(MemoryFiles& files, const std::string& config,
                      std::string& errors) {
  int code = RunInMemory(files, config);
  errors = files.standard_error;
  return code;
}

TEST(RunFaultTest, AListThatChangesWhileItIsReadGivesNoRecord) {
  // Another program writes the list after quill's first read of it: cut to
  // nothing, or the same size with other bytes, written later.
  // Less than one buffer: each reader takes it in one read.
  const std::string list = BigList(1, 10, 0);
  std::string rewritten = list;
  rewritten.replace(rewritten.find("2400"), 4, "9600");  // one point's speed
  struct Case {
    const char* what;
    const char* name;
    std::string later;
    int64_t modified;
  } cases[] = {
      {"the old list cut", "OLD.PNT", "", 1000},
      {"the new list rewritten", "NEW.PNT", rewritten, 1001},
  };
  for (bool one : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (one ? ", one processor" : ""));
      MemoryFiles files;
      files.Put("OLD.PNT", list);
      files.Put("NEW.PNT", list);
      files.SetModified("OLD.PNT", 1000);
      files.SetModified("NEW.PNT", 1000);
      files.Put("STATS.DAT", kEarlierRecord);
      files.ChangeAfterReads(c.name, 1, c.later, c.modified);
      std::optional<OneProcessor> held;
      if (one) held.emplace();
      std::string errors;
      int code =
          RunCatchingErrors(files, BigConfig("OUTFILE REPORT.TXT\r\n"), errors);
      held.reset();
      EXPECT_EQ(code, kExitStopped);
      const std::string name = c.name;
      EXPECT_NE(
          files.standard_output.find(" Error! Unable to read " + name + "\r\n"),
          std::string::npos)
          << files.standard_output;
      EXPECT_EQ(errors, "quill: " + name +
                            ": changed while it was read (its size or time "
                            "of last write moved); no record is written\n");
      EXPECT_EQ(files.Get("STATS.DAT"), kEarlierRecord);
      EXPECT_EQ(files.Get("REPORT.TXT").find(kTotalsTitle), std::string::npos);
    }
  }
}

TEST(RunFaultTest, EveryUnwrittenFileSaysWhyOnStandardError) {
  // The report of these lists, as the first run writes it, is what the
  // second run's disk has room for, with `spare` bytes more.
  auto run_with_room = [](int64_t spare, std::string& errors,
                          MemoryFiles& files) {
    files.Put("OLD.PNT", BigList(1, 3, 0));
    files.Put("NEW.PNT", BigList(1, 3, 1));
    files.Put("STATS.DAT", kEarlierRecord);
    const std::string config = BigConfig("OUTFILE REPORT.TXT\r\n");
    files.Put("quill.cfg", config);
    MemoryFiles measured;
    for (const char* name : {"OLD.PNT", "NEW.PNT", "STATS.DAT"}) {
      measured.Put(name, files.Get(name));
    }
    EXPECT_EQ(RunInMemory(measured, config), kExitComplete);
    int64_t used = static_cast<int64_t>(measured.Get("REPORT.TXT").size());
    for (const char* name : {"OLD.PNT", "NEW.PNT", "STATS.DAT", "quill.cfg"}) {
      used += static_cast<int64_t>(files.Get(name).size());
    }
    files.SetCapacity(used + spare);
    return RunCatchingErrors(files, config, errors);
  };
  struct Case {
    const char* what;
    int64_t spare;
    std::string name;
  } cases[] = {
      {"the report", -10, "REPORT.TXT"},
      {"the record", 10, "STATS.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    std::string errors;
    EXPECT_EQ(run_with_room(c.spare, errors, files), kExitStopped);
    EXPECT_NE(files.standard_output.find(" Error! Unable to write " + c.name +
                                         "\r\n"),
              std::string::npos)
        << files.standard_output;
    EXPECT_EQ(errors, "quill: " + c.name + ": No space left on device\n");
    EXPECT_EQ(files.Get("STATS.DAT"), kEarlierRecord);
  }
}

// A change log that cannot be written, early in the comparison or as it is
// finished: the run stops without its record; a log of an earlier run stays
// as it was (this run's was written beside it), and a log this run made is
// taken back.
TEST(RunFaultTest, AnUnwrittenChangeLogKeepsTheEarlierOneAndGivesNoRecord) {
  const std::string config =
      BigConfig("OUTFILE REPORT.TXT\r\nCHANGELOG CHANGES.JSONL\r\n");
  MemoryFiles measured;
  measured.Put("OLD.PNT", BigList(2, 3, 0));
  measured.Put("NEW.PNT", BigList(2, 3, 1));
  ASSERT_EQ(RunInMemory(measured, config), kExitComplete);
  const auto size = static_cast<int64_t>(measured.Get("CHANGES.JSONL").size());
  ASSERT_GT(size, 100 * 1000);  // past a buffer or two
  const std::string earlier = "{\"run\":{}}\n";
  for (bool had_one : {true, false}) {
    for (int64_t good : {int64_t{0}, size / 2, size - 10}) {
      SCOPED_TRACE(testing::Message() << had_one << " " << good);
      MemoryFiles files;
      files.Put("OLD.PNT", BigList(2, 3, 0));
      files.Put("NEW.PNT", BigList(2, 3, 1));
      files.Put("STATS.DAT", kEarlierRecord);
      if (had_one) files.Put("CHANGES.JSONL", earlier);
      files.FailWritesAfter(
          had_one ? "CHANGES.JSONL.quill-new" : "CHANGES.JSONL", good, ENOSPC);
      std::string errors;
      EXPECT_EQ(RunCatchingErrors(files, config, errors), kExitStopped);
      EXPECT_NE(files.standard_output.find(
                    " Error! Unable to write CHANGES.JSONL\r\n"),
                std::string::npos)
          << files.standard_output;
      EXPECT_EQ(errors, "quill: CHANGES.JSONL: No space left on device\n");
      EXPECT_EQ(files.Get("STATS.DAT"), kEarlierRecord);
      EXPECT_EQ(files.Get("CHANGES.JSONL"), had_one ? earlier : "");
      EXPECT_FALSE(files.Exists("CHANGES.JSONL.quill-new"));
    }
  }
}

// An existing change log where no new file can be made beside it is
// written in its place, after a note, as the report is.
TEST(RunFaultTest, AChangeLogThatCannotBeStagedIsWrittenInPlaceAfterANote) {
  const std::string config =
      BigConfig("OUTFILE REPORT.TXT\r\nCHANGELOG CHANGES.JSONL\r\n");
  MemoryFiles staged;
  staged.Put("OLD.PNT", BigList(1, 2, 0));
  staged.Put("NEW.PNT", BigList(1, 2, 1));
  ASSERT_EQ(RunInMemory(staged, config), kExitComplete);
  MemoryFiles files;
  files.Put("OLD.PNT", BigList(1, 2, 0));
  files.Put("NEW.PNT", BigList(1, 2, 1));
  files.Put("report.txt", "last week's\r\n");
  files.Put("STATS.DAT", kEarlierRecord);
  files.Put("changes.jsonl", "{\"run\":{}}\n");
  files.RefuseCreationIn("", EACCES);
  std::string errors;
  EXPECT_EQ(RunCatchingErrors(files, config, errors), kExitComplete);
  EXPECT_EQ(errors,
            "quill: report.txt: no new file can be made beside it "
            "(Permission denied); the report is written in its place\n"
            "quill: changes.jsonl: no new file can be made beside it "
            "(Permission denied); the change log is written in its place\n");
  EXPECT_TRUE(files.Get("changes.jsonl") == staged.Get("CHANGES.JSONL"));
}

TEST(RunFaultTest, MemoryRefusedStopsTheRunCleanlyOnEveryThread) {
  if (!kAllocationsCanBeRefused) GTEST_SKIP() << "no operator new of ours";
  // Allocations of 1 MiB and more are refused. One net of 1,000 nodes of
  // 100 points, each with a sysop of its own: each count's table of names
  // needs several MiB; of 2,500 nodes (6 MB), compared in ranges on every
  // processor, so does each range's. One node of 200,000 points: the
  // edition check's record of the node's point numbers needs more than
  // 1 MiB.
  auto names_of_nodes = [](int nodes) {
    std::string list;
    for (int node = 1000; node < 1000 + nodes; ++node) {
      list += "Boss,2:5020/" + std::to_string(node) + "\r\n";
      for (int p = 1; p <= 100; ++p) {
        list += "Point," + std::to_string(p) + ",A,T,S" + std::to_string(node) +
                "_" + std::to_string(p) + ",1,1\r\n";
      }
    }
    return list;
  };
  const std::string many_names = names_of_nodes(1000);
  const std::string in_ranges = names_of_nodes(2500);
  std::string many_points = "Boss,2:5020/1\r\n";
  for (int p = 1; p <= 200000; ++p) {
    many_points += "Point," + std::to_string(p) + ",A,T,S,1,1\r\n";
  }
  struct Case {
    const char* what;
    const std::string& list;
    std::string stop, note;
  } cases[] = {
      {"the count", many_names, " Error! Not enough memory to count OLD.PNT",
       "OLD.PNT: the system refused the memory for the sysop names of a net "
       "block; no record is written"},
      {"the count in ranges", in_ranges,
       " Error! Not enough memory to count OLD.PNT",
       "OLD.PNT: the system refused the memory for the sysop names of a net "
       "block; no record is written"},
      {"anywhere else", many_points,
       " Error! Not enough memory to run quill.cfg",
       "quill.cfg: the system refused memory; no record is written"},
  };
  const int threads = ThreadsAtRest();
  for (const Case& c : cases) {
    for (bool one : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (one ? ", one processor" : ""));
      MemoryFiles files;
      files.Put("OLD.PNT", c.list);
      files.Put("NEW.PNT", c.list);
      files.Put("STATS.DAT", kEarlierRecord);
      const std::string config = BigConfig("OUTFILE REPORT.TXT\r\n");
      files.Put("quill.cfg", config);
      std::optional<OneProcessor> held;
      if (one) held.emplace();
      std::string errors;
      int code;
      {
        RefusedAllocations refused(1 << 20);
        code = RunCatchingErrors(files, config, errors);
      }
      held.reset();
      EXPECT_EQ(code, kExitStopped);
      EXPECT_TRUE(ThreadsBackTo(threads));
      const std::string& console = files.standard_output;
      const std::string stop = c.stop + "\r\n";
      ASSERT_GE(console.size(), stop.size());
      EXPECT_EQ(console.substr(console.size() - stop.size()), stop);
      EXPECT_EQ(errors, "quill: " + c.note + "\n");
      EXPECT_EQ(files.Get("STATS.DAT"), kEarlierRecord);
    }
  }
}

TEST(RunFaultTest, UnderAnyOrderMemoryRefusedToReadAListBackIsTheMemoryStop) {
  if (!kAllocationsCanBeRefused) GTEST_SKIP() << "no operator new of ours";
  // Small lists held in canonical order: their point lines are read back
  // from the files through a window of 256 KiB, the one allocation of that
  // size; refused, it is the memory stop of ANYORDER, not a failed read.
  // Its note names the list by the path found on disk.
  for (bool one : {false, true}) {
    SCOPED_TRACE(one ? "one processor" : "every processor");
    MemoryFiles files;
    files.Put("old.pnt", BigList(1, 10, 0));
    files.Put("NEW.PNT", BigList(1, 10, 1));
    files.Put("STATS.DAT", kEarlierRecord);
    std::optional<OneProcessor> held;
    if (one) held.emplace();
    std::string errors;
    int code;
    {
      RefusedAllocations refused(kWindowReadAhead);
      code = RunCatchingErrors(
          files, BigConfig("OUTFILE REPORT.TXT\r\nANYORDER\r\n"), errors);
    }
    held.reset();
    EXPECT_EQ(code, kExitStopped);
    const std::string stop = " Error! Not enough memory to order OLD.PNT\r\n";
    const std::string& console = files.standard_output;
    ASSERT_GE(console.size(), stop.size()) << console;
    EXPECT_EQ(console.substr(console.size() - stop.size()), stop);
    EXPECT_NE(errors.find("quill: old.pnt: the system refused the memory to "
                          "read its lines back in order"),
              std::string::npos)
        << errors;
    EXPECT_EQ(files.Get("STATS.DAT"), kEarlierRecord);
  }
}

TEST(RunFaultTest, AConfigurationTooLargeOrRefusedItsMemoryStops) {
  std::string comments;
  while (comments.size() < (2u << 20)) comments += "; a comment\r\n";
  struct Case {
    const char* what;
    std::string config;
    size_t refused_from;
    std::string stop, note;
  } cases[] = {
      {"over 16 MiB", std::string((16 << 20) + 1, ';'), SIZE_MAX,
       " Error! Unable to open quill.cfg\r\n",
       "larger than quill holds in memory (16 MiB, or 24 MiB with 4 bytes "
       "for each line)"},
      {"its memory refused", comments + BigConfig("OUTFILE R.TXT\r\n"), 1 << 20,
       " Error! Not enough memory to read quill.cfg\r\n",
       "the system refused the memory to hold it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.refused_from != SIZE_MAX && !kAllocationsCanBeRefused) continue;
    MemoryFiles files;
    files.Put("OLD.PNT", "Boss,2:5020/1\r\n");
    files.Put("NEW.PNT", "Boss,2:5020/1\r\n");
    files.Put("quill.cfg", c.config);
    std::string errors;
    int code;
    {
      RefusedAllocations refused(c.refused_from);
      code = RunOn(files, {});
    }
    errors = files.standard_error;
    EXPECT_EQ(code, kExitStopped);
    EXPECT_EQ(files.standard_output, "\r\nQuillon/OS2 v0.1.7\r\n\r\n" + c.stop);
    EXPECT_EQ(errors, "quill: quill.cfg: " + c.note + "\n");
    EXPECT_EQ(files.OpenHandles(), 0);
  }
}

TEST(RunUnderALocaleTest, JapaneseGivesAHeadAndARecordOfPrintableAscii) {
  LocaleScope scope;
  std::string why;
  if (!scope.Set({"ja_JP.UTF-8", "ja_JP", "UTF-8"}, why)) GTEST_SKIP() << why;
  UtcZone utc;
  MemoryFiles files;
  files.Put("OLD.PNT",
            "Boss,2:5020/1\r\nPoint,1,A,Town,Ann,-Unpublished-,300\r\n;\r\n");
  files.Put("NEW.PNT",
            "Boss,2:5020/1\r\nPoint,1,B,Town,Ann,-Unpublished-,300\r\n;\r\n");
  files.SetModified("OLD.PNT", 967989908);  // 3 September 2000, 14:05:08
  files.SetModified("NEW.PNT", 967989908);
  EXPECT_EQ(RunInMemory(files, BigConfig("OUTFILE REPORT.TXT\r\n")),
            kExitComplete);
  const std::string report = files.Get("REPORT.TXT");
  // The year, the month and the day, as the locale orders them; its clock.
  EXPECT_NE(report.find("\r\nOld pointlist: OLD.PNT (00/09/03 14:05:08)\r\n"
                        "New pointlist: NEW.PNT (00/09/03 14:05:08)\r\n\r\n"),
            std::string::npos)
      << report;
  // Today's date in the same order and with the same separator.
  const std::string record = files.Get("STATS.DAT");
  const NationalFormats japanese =
      FormatsFromPatterns("%Y/%m/%d", "%H:%M:%S", "", "");
  EXPECT_EQ(record, std::string(DateText(CurrentDateTime(), japanese).view()) +
                        "\x01"
                        "1\x02"
                        "1\x03"
                        "1\x04"
                        "1\x05"
                        "0\x06"
                        "0\x07"
                        "1\x08"
                        "1\x0b"
                        "1\r\n");
}

// A locale the environment names but the system cannot load leaves the
// dates in the C form, and one note says so; a run that reaches no date
// (the usage) says nothing.
TEST(RunUnderALocaleTest, AnUnloadableLocaleGetsOneNoteAndTheCForm) {
  struct Case {
    const char* what;
    const char* lc_time;
    const char* lang;
    std::vector<std::string> args;
    const char* notes;
  } cases[] = {
      {"LC_TIME not installed",
       "xx_XX.UTF-8",
       "C.UTF-8",
       {},
       "quill: LC_TIME names the locale xx_XX.UTF-8, which cannot be loaded "
       "(locale -a lists those installed); dates take the C form, "
       "mm/dd/yy\n"},
      {"LANG not installed",
       nullptr,
       "xx_XX",
       {},
       "quill: LANG names the locale xx_XX, which cannot be loaded (locale -a "
       "lists those installed); dates take the C form, mm/dd/yy\n"},
      {"installed", "C.UTF-8", "C", {}, ""},
      {"the usage", "xx_XX.UTF-8", nullptr, {"-?"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LocaleVariables scope;
    if (c.lc_time != nullptr) ::setenv("LC_TIME", c.lc_time, 1);
    if (c.lang != nullptr) ::setenv("LANG", c.lang, 1);
    UtcZone utc;
    MemoryFiles files;
    files.Put("OLD.PNT", "Boss,2:5020/1\r\n");
    files.Put("NEW.PNT", "Boss,2:5020/1\r\n");
    files.SetModified("OLD.PNT", 967989908);  // 3 September 2000, 14:05:08
    files.SetModified("NEW.PNT", 967989908);
    files.Put("quill.cfg", BigConfig("OUTFILE REPORT.TXT\r\n"));
    EXPECT_EQ(RunOn(files, c.args), kExitComplete);
    EXPECT_EQ(files.standard_error, c.notes);
    if (c.args.empty()) {
      EXPECT_NE(files.Get("REPORT.TXT")
                    .find("Old pointlist: OLD.PNT (09/03/00 2:05:08 pm)\r\n"),
                std::string::npos);
    }
  }
}

}  // namespace
// With ANYORDER the two lists are read side by side where there are
// processors for it; standard error and the end are still those of one
// list after the other: the old list's notes first, and none of the new
// list's when the old one's reading fails.
TEST(RunWithThreadsTest, AnyOrderNotesComeAsOneListAfterTheOther) {
  const std::string old_list =
      "Boss,2:5020/9\r\nPoint,2,B\r\nPoint,1,A\r\n;\r\n"
      "Boss,2:5020/10\r\nPoint,1,C\r\n;\r\n";
  const std::string new_list =
      "Boss,2:5020/10\r\nPoint,1,C\r\n;\r\nBoss,2:5020/9\r\n"
      "Point,3,D\r\nPoint,1,A\r\nPoint,2,B\r\n;\r\n";
  struct Case {
    const char* name;
    int64_t old_good_bytes;  // reads of OLD.PNT past these fail; -1: none
    int code;
    std::string notes;
  } cases[] = {
      {"BothRead", -1, kExitComplete,
       "quill: OLD.PNT: 1 nodes and 1 points not in order; compared in "
       "canonical order\n"
       "quill: NEW.PNT: 0 nodes and 1 points not in order; compared in "
       "canonical order\n"},
      {"TheOldListFails", 20, kExitStopped, ""},
  };
  const int threads = ThreadsAtRest();
  for (const Case& c : cases) {
    for (bool one : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (one ? ", one processor" : ""));
      MemoryFiles files;
      files.Put("OLD.PNT", old_list);
      files.Put("NEW.PNT", new_list);
      if (c.old_good_bytes >= 0) {
        files.FailReadsAfter("OLD.PNT", c.old_good_bytes, EIO);
      }
      std::optional<OneProcessor> held;
      if (one) {
        held.emplace();
        ASSERT_TRUE(held->held);
      }
      int code =
          RunInMemory(files, BigConfig("OUTFILE REPORT.TXT\r\nANYORDER\r\n"));
      const std::string& notes = files.standard_error;
      held.reset();
      EXPECT_EQ(code, c.code) << files.standard_output;
      if (c.code == kExitStopped) {
        EXPECT_EQ(notes.find("NEW.PNT"), std::string::npos) << notes;
        EXPECT_NE(files.standard_output.find("Unable to read OLD.PNT"),
                  std::string::npos)
            << files.standard_output;
      } else {
        EXPECT_EQ(notes, c.notes);
      }
      EXPECT_TRUE(ThreadsBackTo(threads));
    }
  }
}

}  // namespace quill
