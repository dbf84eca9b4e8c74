/*
 * Checks the configuration code from its smallest step upwards: first the text functions through
 * tables of lines, then whole configurations run through ReadConfiguration, then InputFilesOf and
 * LoadConfiguration on their own. The ReadConfiguration tests share a fixture that keeps its files
 * in memory and one RunState, which a test has to replace before it reads another configuration.
 * Because lines are upper-cased before their values are used, a file put as old.pnt is looked up
 * as OLD.PNT, and the tests count on the file system finding it in any case. One test goes through
 * a real FIFO and a child process, to show that a configuration that can be read only once is
 * enough.
 */
#include "driver/config.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/run_state.h"
#include "platform/text_file.h"
#include "testing/memory_files.h"
#include "testing/refused_allocations.h"
#include "testing/scratch_dir.h"

namespace quill {
namespace {

// The order of the keyword table decides, not the place in the line: FindKeyword searches the
// whole line for one text before it tries the next. So "OUTFILE NOTPOINT X" is a NOTPOINT line, as
// NOTPOINT is searched first, though OUTFILE stands further left. Reordering the table would
// change what such lines mean.
TEST(FindKeywordTest, FirstKeywordOfTheOrderAnywhereInTheLine) {
  struct Case {
    const char* line;
    Keyword expected;
  };
  // A file keyword needs its trailing space, so a tab after it or the end of the line gives kNone,
  // while letters before it do no harm ("XOLDPOINTLIST A" still matches). ANYORDER is compared
  // with the line after TrimSpaces, which strips byte 32 alone, so a tab on either side makes it
  // fail.
  const Case cases[] = {
      {"COMPLETE.", Keyword::kComplete},
      {"OLDPOINTLIST A\\COMPLETE.PNT", Keyword::kComplete},
      {"NOTPOINT \"COMPLETE.\"", Keyword::kComplete},
      {"COMPLETE", Keyword::kNone},
      {"OUTFILE NOTPOINT X", Keyword::kNotPoint},
      {"SYSOPLIST NEWPOINTLIST A", Keyword::kNewList},
      {"NEWPOINTLIST OLDPOINTLIST A", Keyword::kOldList},
      {"XOLDPOINTLIST A", Keyword::kOldList},
      {"OUTFILE STATFILE ", Keyword::kStatFile},
      {"SYSOPLIST S", Keyword::kSysopList},
      {"  OUTFILE R", Keyword::kReportFile},
      {"OUTFILE\tR", Keyword::kNone},
      {"OUTFILE", Keyword::kNone},
      {"outfile r", Keyword::kNone},  // lines are upper-cased before the test
      {"", Keyword::kNone},
      // ANYORDER is the whole line, spaces around it aside, and is tested
      // after every other keyword.
      {"ANYORDER", Keyword::kAnyOrder},
      {"  ANYORDER ", Keyword::kAnyOrder},
      {"ANYORDER\t", Keyword::kNone},
      {"\tANYORDER", Keyword::kNone},
      {"ANYORDER YES", Keyword::kNone},
      {"ANY ORDER", Keyword::kNone},
      {";ANYORDER", Keyword::kNone},
      {"ANYORDER COMPLETE.", Keyword::kComplete},
      {"OUTFILE ANYORDER", Keyword::kReportFile},
      {"anyorder", Keyword::kNone},
      // CHANGELOG is tested after every file keyword, so that a line that
      // held one keeps it.
      {"CHANGELOG CHANGES.JSONL", Keyword::kChangeLog},
      {"  CHANGELOG C", Keyword::kChangeLog},
      {"CHANGELOG", Keyword::kNone},
      {"CHANGELOG	C", Keyword::kNone},
      {"CHANGELOG OUTFILE R", Keyword::kReportFile},
      {"OUTFILE CHANGELOG R", Keyword::kReportFile},
      {"CHANGELOG STATFILE S", Keyword::kStatFile},
      {"CHANGELOG ANYORDER", Keyword::kChangeLog},
      {"CHANGELOG COMPLETE.", Keyword::kComplete},
  };
  for (const Case& c : cases) {
    // The line is printed with a mismatch, and EXPECT lets the cases after it run, so one run
    // shows every line whose meaning has changed.
    EXPECT_EQ(FindKeyword(c.line), c.expected) << c.line;
  }
}

// CutToValue counts bytes from the front and does not look for where the keyword stands. "OUTFILE
// " is 8 bytes, so "  OUTFILE REPORT.TXT" loses "  OUTFIL", leaves "E REPORT.TXT" and ends as
// "EREPORT.TXT". A single leading space does no harm, as it is the keyword's own space that then
// stays and is removed with the others.
TEST(CutToValueTest, CutsTheKeywordLengthFromTheFrontThenSpaces) {
  struct Case {
    const char* line;
    Keyword keyword;
    const char* value;
  };
  // Spaces go from the middle of a value too, so a path with a space in it names another file than
  // the one written, while a tab is kept. A keyword with nothing after it gives the empty value.
  const Case cases[] = {
      {"OUTFILE REPORT.TXT", Keyword::kReportFile, "REPORT.TXT"},
      {" OUTFILE REPORT.TXT", Keyword::kReportFile, "REPORT.TXT"},
      {"  OUTFILE REPORT.TXT", Keyword::kReportFile, "EREPORT.TXT"},
      {"  OLDPOINTLIST OLD.PNT", Keyword::kOldList, "TOLD.PNT"},
      {"XX OUTFILE R", Keyword::kReportFile, "LER"},
      {"OLDPOINTLIST C:\\MY PNT\\OLD .PNT ", Keyword::kOldList,
       "C:\\MYPNT\\OLD.PNT"},
      {"NEWPOINTLIST N", Keyword::kNewList, "N"},
      {"SYSOPLIST  S L", Keyword::kSysopList, "SL"},
      {"STATFILE S\tT", Keyword::kStatFile, "S\tT"},
      {"OUTFILE ", Keyword::kReportFile, ""},
      {"STATFILE    ", Keyword::kStatFile, ""},
      {"CHANGELOG LOGS/CHANGES .JSONL", Keyword::kChangeLog,
       "LOGS/CHANGES.JSONL"},
  };
  for (const Case& c : cases) {
    Str255 line = MakeStr(c.line);
    CutToValue(line, c.keyword);
    EXPECT_EQ(line.view(), c.value) << c.line;
  }
}

// Find gives a position from 1, or 0 when there is no match. In NOTPOINT A "B" "C" the first
// space-and-quote pair is at 11, so 12 bytes go and B" "C" is left, which is then cut at its first
// quote to B. Without a pair the position is 0 and one byte is deleted, which is how OTPOINT NAME
// comes about.
TEST(CutToNotPointNameTest, TakesTheTextBetweenTheQuotes) {
  struct Case {
    const char* line;
    const char* name;
  };
  const Case cases[] = {
      {"NOTPOINT \"JOHN SMITH\"", "JOHN SMITH"},
      {"NOTPOINT \"  SPACED  \" TRAIL", "  SPACED  "},
      {"NOTPOINT \"UNCLOSED NAME", "UNCLOSED NAME"},
      {"NOTPOINT \"\"", ""},
      {"NOTPOINT A \"B\" \"C\"", "B"},
      // Without a space directly before a quote only the first byte goes.
      {"NOTPOINT X\"Y\"", "OTPOINT X"},
      {"NOTPOINT NAME", "OTPOINT NAME"},
      {"NOTPOINT  \"\x8F\xA5\xE2\xE0\"", "\x8F\xA5\xE2\xE0"},
  };
  for (const Case& c : cases) {
    Str255 line = MakeStr(c.line);
    CutToNotPointName(line);
    EXPECT_EQ(line.view(), c.name) << c.line;
  }
}

// Both separators count, whichever comes last, and a colon is none: "C:OLD.PNT" stays whole. A
// path that ends in a separator gives the empty name.
TEST(NameWithoutDirectoryTest, KeepsWhatFollowsTheLastSeparator) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\PNT\\OLD.PNT", "OLD.PNT"},
      {"C:OLD.PNT", "C:OLD.PNT"},
      {"A/B\\C.PNT", "C.PNT"},
      {"A\\B/C.PNT", "C.PNT"},
      {"LISTS/", ""},
      {"OLD.PNT", "OLD.PNT"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameWithoutDirectory(c.path), c.name) << c.path;
  }
}

// Each test works on files of its own, held in memory.
class InMemoryTest : public ::testing::Test {
 protected:
  // Has to stand before io_, whose initialiser takes it, since members are built in the order they
  // are declared. As a member of the base class it also outlives the RunState that a derived
  // fixture builds on it.
  MemoryFiles files_;
  IoContext io_{files_};  // the context of the files a test opens
};

// Read puts a configuration in place, opens it and runs it against state_. The files in files_
// last for the whole test, while Restart replaces the run state alone, so what one read did to the
// files is still there for the next.
class ReadConfigurationTest : public InMemoryTest {
 protected:
  // Runs before each test and gives the three lists that the configurations name, so that a test
  // has to add a file only when it needs something else. No list is opened until a configuration
  // names it.
  void SetUp() override {
    files_.Put("old.pnt", "Boss,2:5020/1\r\n");
    files_.Put("new.pnt", "Boss,2:5020/2\r\n");
    files_.Put("sysops.txt", "2:5020/1 Sysop\r\n");
  }
  // A run state as a new run starts with.
  void Restart() { state_ = std::make_unique<RunState>(files_); }
  // Reads `config` as quill.cfg, whose reads fail past `good_bytes` when
  // that is given.
  ConfigResult Read(const std::string& config, int64_t good_bytes = -1) {
    // A second call in one test needs Restart first: ReadConfiguration appends to not_point_names
    // and report_names and leaves files open in the state. The read limit is set after the bytes
    // are put and before the reading starts, as LoadConfiguration reads the configuration through
    // before any line is taken.
    files_.Put("quill.cfg", config);
    if (good_bytes >= 0) files_.FailReadsAfter("quill.cfg", good_bytes, EIO);
    OpenForReading(state_->config, "quill.cfg");
    return ReadConfiguration(*state_);
  }

  // Held by pointer so that Restart can put a new state in its place; the new one is built before
  // the old one is destroyed.
  std::unique_ptr<RunState> state_ = std::make_unique<RunState>(files_);
};

// Reads much the same configuration twice: first while the old list's directory is missing, which
// stops it at that line, then with the list there, which lets every kind of line it holds reach
// the state. The mixed case shows that keywords and values are upper-cased while bytes outside
// ASCII stay as they are.
TEST_F(ReadConfigurationTest, FillsTheRunStateAndStopsAtComplete) {
  ConfigResult result = Read(
      "; OUTFILE commented.txt\r\n"
      "oldPointList lists\\Old.Pnt\r\n"
      "Ignored line\r\n"
      "NewPointList NEW.PNT\r\n"
      "SysopList sysops.txt\r\n"
      "NotPoint \"John Smith\"\r\n"
      "NOTPOINT \"\xA8\xA2\xA0\xAD ivanov\"\r\n"
      "StatFile  stat s.dat\r\n"
      "OutFile report.txt\r\n"
      "Complete.\r\n"
      "OUTFILE after.txt\r\n");
  // lists\Old.Pnt names a directory that is not there.
  ASSERT_EQ(result.end, ConfigEnd::kCannotOpen);
  // The name is the value as it was used, upper-cased and with its directory, not as it was
  // written.
  EXPECT_EQ(result.name.view(), "LISTS\\OLD.PNT");

  // Written with a slash and in other case than the configuration's lists\Old.Pnt, and it has to
  // be found all the same.
  files_.Put("Lists/old.pnt", "Boss,2:5020/1\r\n");
  // The stopped read had already set old_list_path, which is stored before the list is opened, so
  // the second read starts from a fresh state.
  Restart();
  result = Read(
      "; OUTFILE commented.txt\r\n"
      "oldPointList lists\\Old.Pnt\r\n"
      "Ignored line\r\n"
      "NewPointList NEW.PNT\r\n"
      "SysopList sysops.txt\r\n"
      "NotPoint \"John Smith\"\r\n"
      "NOTPOINT \"\xA8\xA2\xA0\xAD ivanov\"\r\n"
      "StatFile  stat s.dat\r\n"
      "OutFile report.txt\r\n"
      "Complete. more\r\n"
      "OUTFILE after.txt\r\n");
  ASSERT_EQ(result.end, ConfigEnd::kDone);
  const RunState& s = *state_;
  EXPECT_EQ(s.old_list_path.view(), "LISTS\\OLD.PNT");
  EXPECT_EQ(s.old_list_name.view(), "OLD.PNT");
  EXPECT_EQ(s.new_list_path.view(), "NEW.PNT");
  EXPECT_EQ(s.new_list_name.view(), "NEW.PNT");
  EXPECT_EQ(s.old_list.state, FileState::kReading);
  EXPECT_EQ(s.new_list.state, FileState::kReading);
  EXPECT_TRUE(s.sysop_list_configured);
  EXPECT_EQ(s.sysop_list.state, FileState::kReading);
  EXPECT_TRUE(s.stat_file_configured);
  // "STATFILE " takes 9 bytes off "STATFILE  STAT S.DAT", and the spaces that are left go with it,
  // the one inside the name included.
  EXPECT_EQ(s.stat_file_name.view(), "STATS.DAT");
  // No file STATS.DAT exists, and reading a configuration opens a statistics file only when there
  // is one, so the handle keeps its unopened value.
  EXPECT_EQ(s.stat_handle, -1);
  EXPECT_TRUE(s.old_list_seen && s.new_list_seen && s.report_file_seen);
  ASSERT_EQ(s.not_point_names.size(), 2u);
  EXPECT_EQ(s.not_point_names[0].view(), "JOHN SMITH");
  // Only the ASCII letters are upper-cased.
  EXPECT_EQ(s.not_point_names[1].view(), "\xA8\xA2\xA0\xAD IVANOV");
  EXPECT_EQ(s.report.state, FileState::kWriting);
  EXPECT_TRUE(files_.Exists("REPORT.TXT"));
  // Each line is copied into work_line before its keyword is looked at, so the line that ended the
  // reading is still there, upper-cased. What follows COMPLETE. on its line makes no difference.
  EXPECT_EQ(s.work_line.view(), "COMPLETE. MORE");
  // Nothing after the COMPLETE. line and nothing in a comment is handled.
  EXPECT_FALSE(files_.Exists("AFTER.TXT"));
  EXPECT_FALSE(files_.Exists("COMMENTED.TXT"));
}

// Missing required lines are no failure at this level: the reading ends kDone, and the seen flags
// and the untaken line numbers are what tells of them.
TEST_F(ReadConfigurationTest, WithoutKeywordsNothingIsSeenOrOpened) {
  ConfigResult result = Read("\r\nOUTFILE\treport.txt\r\nOLDPOINTLIST\r\n");
  EXPECT_EQ(result.end, ConfigEnd::kDone);
  EXPECT_FALSE(state_->old_list_seen);
  EXPECT_FALSE(state_->new_list_seen);
  EXPECT_FALSE(state_->report_file_seen);
  EXPECT_FALSE(state_->stat_file_configured);
  EXPECT_FALSE(state_->sysop_list_configured);
  EXPECT_TRUE(state_->not_point_names.empty());
  EXPECT_EQ(state_->report.state, FileState::kClosed);
  // Where the keyword texts stood that the rules did not take.
  EXPECT_EQ(state_->report_file_untaken, 2);
  // Lines are numbered from 1, and the empty first line counts. The keyword is searched for
  // without its trailing space, which is why a bare OLDPOINTLIST is noted though it is not taken.
  EXPECT_EQ(state_->old_list_untaken, 3);
  EXPECT_EQ(state_->new_list_untaken, 0);
}

TEST_F(ReadConfigurationTest, OnlyIgnoredLinesCountAsUntakenKeywords) {
  ConfigResult result = Read(
      ";OUTFILE\tcommented.txt\r\n"
      "NOTPOINT \"OUTFILE\"\r\n"
      "newpointlist\r\n"
      "NEWPOINTLIST\tx\r\n"
      "xoutfile\r\n"
      "OLDPOINTLIST old.pnt\r\n");
  ASSERT_EQ(result.end, ConfigEnd::kDone);
  EXPECT_EQ(state_->new_list_untaken, 3);
  EXPECT_EQ(state_->report_file_untaken, 5);
  EXPECT_EQ(state_->old_list_untaken, 0);
}

TEST_F(ReadConfigurationTest, OnlyLinesThatBeginCloseToAKeywordGetANote) {
  struct Case {
    const char* line;  // the configuration's third line
    const char* note;  // standard error, whole
  } cases[] = {
      // Misspelt: each gets one note, and is ignored as before.
      {"SYSOPLST sysops.txt",
       "quill: quill.cfg:3: SYSOPLST is no keyword; SYSOPLIST was meant?\n"},
      {"STATFILES typo.sta",
       "quill: quill.cfg:3: STATFILES is no keyword; STATFILE was meant?\n"},
      {"ANY_ORDER",
       "quill: quill.cfg:3: ANY_ORDER is no keyword; ANYORDER was meant?\n"},
      {"Outfile2 r.txt",
       "quill: quill.cfg:3: Outfile2 is no keyword; OUTFILE was meant?\n"},
      {"  notpiont \"Reserved\"",
       "quill: quill.cfg:3: notpiont is no keyword; NOTPOINT was meant?\n"},
      {"Old-PointList old.pnt",
       "quill: quill.cfg:3: Old-PointList is no keyword; OLDPOINTLIST was "
       "meant?\n"},
      // Right, or taken by the rules as they stand: silent.
      {"SYSOPLIST sysops.txt", ""},
      {"sysoplist sysops.txt", ""},
      {"STATFILE s.dat", ""},
      {"ANYORDER", ""},
      {" anyorder ", ""},
      {"NOTPOINT \"Reserved\"", ""},
      {"OUTFILE r.txt", ""},
      {"SYSOPLST OUTFILE r.txt", ""},  // takes OUTFILE, as ever
      // An optional keyword not taken for what follows it: nothing else
      // would tell that its file or its setting is left out.
      {"SYSOPLIST\tsysops.txt",
       "quill: quill.cfg:3: SYSOPLIST without a space after it is not taken "
       "as the keyword; the line is ignored\n"},
      {"statfile\tquill.sta",
       "quill: quill.cfg:3: statfile without a space after it is not taken "
       "as the keyword; the line is ignored\n"},
      {"STATFILE",
       "quill: quill.cfg:3: STATFILE without a space after it is not taken "
       "as the keyword; the line is ignored\n"},
      {"NOTPOINT\t\"Reserved\"",
       "quill: quill.cfg:3: NOTPOINT without a space after it is not taken "
       "as the keyword; the line is ignored\n"},
      {"ANYORDER please",
       "quill: quill.cfg:3: ANYORDER is taken only alone on its line; the "
       "line is ignored\n"},
      {"\tAnyOrder",
       "quill: quill.cfg:3: AnyOrder is taken only alone on its line; the "
       "line is ignored\n"},
      // Comments, free text and required keywords without their space
      // (their missing-keyword stop tells): silent here.
      {";SYSOPLST sysops.txt", ""},
      {"; ANY_ORDER", ""},
      {";STATFILE\tquill.sta", ""},
      {"Weekly run for net 5020", ""},
      {"Complete list below", ""},
      {"", ""},
      {"OLDPOINTLIST\told.pnt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Restart();
    // Standard error belongs to files_, which Restart does not replace, so the notes of the case
    // before would otherwise add up here.
    files_.standard_error.clear();
    const ConfigResult result =
        Read(std::string("OLDPOINTLIST old.pnt\r\nNEWPOINTLIST new.pnt\r\n") +
             c.line + "\r\nOUTFILE report.txt\r\n");
    EXPECT_EQ(result.end, ConfigEnd::kDone);
    // The whole output is compared, so a second note for the same line fails as well as a wrong
    // one.
    EXPECT_EQ(files_.standard_error, c.note);
    // The OUTFILE line comes after the case, so this shows that a noted line is passed over and
    // the reading goes on.
    EXPECT_TRUE(state_->report_file_seen);
  }
}

// Lists are opened as their lines come, so an earlier line cannot be made good by a later one: a
// missing first list stops the run even when the second exists. When all open, the last line's
// file is the one that is read.
TEST_F(ReadConfigurationTest, EveryOldListMustOpenAndTheLastOneCounts) {
  files_.Put("second.pnt", "");
  ConfigResult result = Read(
      "OLDPOINTLIST old.pnt\r\n"
      "OLDPOINTLIST c:\\dir\\second.pnt\r\n");
  // The second value names a directory C:\DIR that does not exist.
  ASSERT_EQ(result.end, ConfigEnd::kCannotOpen);
  EXPECT_EQ(result.name.view(), "C:\\DIR\\SECOND.PNT");

  Restart();
  result = Read("OLDPOINTLIST old.pnt\r\nOLDPOINTLIST second.pnt\r\n");
  ASSERT_EQ(result.end, ConfigEnd::kDone);
  EXPECT_EQ(state_->old_list_path.view(), "SECOND.PNT");
  Str255 line;
  // The content tells which list is open, where the path alone would only tell which line was
  // stored last.
  ReadLine(state_->old_list, line);
  EXPECT_TRUE(line.empty());  // second.pnt is empty, old.pnt is not
  EXPECT_TRUE(AtEndOfFile(state_->old_list));

  Restart();
  result = Read(
      "OLDPOINTLIST missing.pnt\r\n"
      "OLDPOINTLIST old.pnt\r\n"
      "OUTFILE report.txt\r\n");
  ASSERT_EQ(result.end, ConfigEnd::kCannotOpen);
  EXPECT_EQ(result.name.view(), "MISSING.PNT");
  EXPECT_FALSE(files_.Exists("REPORT.TXT"));  // the lines after it are not read
}

// Each configuration has to stop with kCannotOpen, and the result has to say which value, in which
// role and for what reason. A list that is not writable is refused with EACCES although the run
// reads it.
TEST_F(ReadConfigurationTest, FilesThatCannotBeOpenedStopTheReading) {
  files_.MakeDirectory("dir");
  files_.Put("locked.pnt", "Boss,2:5020/1\r\n");
  files_.SetWritable("locked.pnt", false);
  // Second names of a list, of a statistics file and of a list named later.
  files_.Link("old.pnt", "alias.pnt");
  files_.Put("stats.dat", "");
  files_.Link("stats.dat", "history.dat");
  files_.Link("sysops.txt", "report.txt");
  struct Case {
    const char* config;
    const char* name;
    FileRole role;
    int32_t reason;
  };
  // When a clash is found depends on whether the file exists. R.TXT does not exist, so its OUTFILE
  // line passes and the later list line is refused for naming an earlier report. REPORT.TXT is a
  // second name of sysops.txt, and the identities of all named lists are gathered before the first
  // line is taken, so there the OUTFILE line is refused although SYSOPLIST comes after it.
  const Case cases[] = {
      {"OLDPOINTLIST locked.pnt\r\n", "LOCKED.PNT", FileRole::kList, EACCES},
      {"NEWPOINTLIST dir\r\n", "DIR", FileRole::kList, EISDIR},
      {"SYSOPLIST missing.txt\r\n", "MISSING.TXT", FileRole::kList, ENOENT},
      {"SYSOPLIST \r\n", "", FileRole::kList, ENOENT},
      {"OUTFILE dir\r\n", "DIR", FileRole::kReport, EISDIR},
      {"OUTFILE nodir/report.txt\r\n", "NODIR/REPORT.TXT", FileRole::kReport,
       ENOENT},
      {"OUTFILE r.txt\r\nOLDPOINTLIST r.txt\r\n", "R.TXT", FileRole::kList,
       kRefusedReport},
      {"OLDPOINTLIST old.pnt\r\nOUTFILE old.pnt\r\n", "OLD.PNT",
       FileRole::kReport, kRefusedInput},
      // A file is the same under every name it has.
      {"OLDPOINTLIST old.pnt\r\nOUTFILE alias.pnt\r\n", "ALIAS.PNT",
       FileRole::kReport, kRefusedInput},
      {"OUTFILE report.txt\r\nSYSOPLIST sysops.txt\r\n", "REPORT.TXT",
       FileRole::kReport, kRefusedInput},
      {"STATFILE stats.dat\r\nOUTFILE history.dat\r\n", "HISTORY.DAT",
       FileRole::kReport, kRefusedHistory},
  };
  for (const Case& c : cases) {
    // No case gets as far as creating a report, so the files stay as they were set up and can
    // serve every case.
    Restart();
    ConfigResult result = Read(c.config);
    EXPECT_EQ(result.end, ConfigEnd::kCannotOpen) << c.config;
    EXPECT_EQ(result.name.view(), c.name) << c.config;
    EXPECT_EQ(result.role, c.role) << c.config;
    EXPECT_EQ(result.reason, c.reason) << c.config;
    // The flag is set after the list has opened, so a SYSOPLIST line that fails leaves it false.
    EXPECT_FALSE(state_->sysop_list_configured) << c.config;
  }
}

TEST_F(ReadConfigurationTest, AConfigurationReadOnlyInPartOpensNothing) {
  // The reads fail after the first two lines: these are whole, yet none is
  // taken, and the report of the OUTFILE line keeps its bytes.
  files_.Put("report.txt", "earlier report");
  // The length of these two lines is the number of bytes that can be read, so the failure falls
  // exactly on a line boundary, where the part that was read looks like a complete configuration.
  const std::string head = "OUTFILE report.txt\r\nOLDPOINTLIST old.pnt\r\n";
  ConfigResult result = Read(head + "NEWPOINTLIST new.pnt\r\n",
                             static_cast<int64_t>(head.size()));
  EXPECT_EQ(result.end, ConfigEnd::kCannotRead);
  // The configuration's own name is reported as it was opened; only values from its lines are
  // upper-cased.
  EXPECT_EQ(result.name.view(), "quill.cfg");
  EXPECT_EQ(state_->config.failure, EIO);
  EXPECT_EQ(files_.Get("report.txt"), "earlier report");
  EXPECT_EQ(state_->report.state, FileState::kClosed);
  EXPECT_EQ(state_->old_list.state, FileState::kClosed);
  EXPECT_FALSE(state_->report_file_seen || state_->old_list_seen);
}

// Each OUTFILE line's report is opened in turn, and all but the last are emptied at once. An
// earlier line therefore costs its file the old contents although nothing is ever written to it.
TEST_F(ReadConfigurationTest, AnEarlierReportStaysEmptyAndTheLastIsUsed) {
  files_.Put("first.txt", "old contents");
  ConfigResult result = Read("OUTFILE first.txt\r\n OUTFILE second.txt\r\n");
  ASSERT_EQ(result.end, ConfigEnd::kDone);
  WriteText(state_->report, "text");
  CloseTextFile(state_->report);
  EXPECT_EQ(files_.Get("first.txt"), "");
  EXPECT_EQ(files_.Get("SECOND.TXT"), "text");
}

// A comment has to begin at the first byte, so a space before the semicolon makes the line an
// ordinary one. Both values gain an E, as 8 bytes are cut from the front: " ;OUTFILE X" leaves "E
// X", which becomes "EX".
TEST_F(ReadConfigurationTest, IndentsAndSpacesBeforeASemicolon) {
  ConfigResult result = Read(
      "  OUTFILE report.txt\r\n"  // two spaces: the name gains an E
      " ;OUTFILE x\r\n");         // no comment: " ;OUTFIL" is cut
  ASSERT_EQ(result.end, ConfigEnd::kDone);
  EXPECT_TRUE(files_.Exists("EREPORT.TXT"));
  EXPECT_TRUE(files_.Exists("EX"));
  EXPECT_FALSE(files_.Exists("REPORT.TXT"));
}

// Names are kept in order with no fixed limit on their number, and an empty one is kept too: 150
// numbered names, one too long and one empty make 152.
TEST_F(ReadConfigurationTest, EveryNotPointLineAddsAnEntryCutTo30Bytes) {
  std::string config;
  for (int i = 0; i < 150; ++i) {
    config += "NOTPOINT \"sysop " + std::to_string(i) + "\"\r\n";
  }
  config += "NOTPOINT \"a name that runs on past thirty bytes\"\r\n";
  config += "NOTPOINT \"\"\r\n";
  ConfigResult result = Read(config);
  ASSERT_EQ(result.end, ConfigEnd::kDone);
  const auto& names = state_->not_point_names;
  ASSERT_EQ(names.size(), 152u);
  EXPECT_EQ(names[0].view(), "SYSOP 0");
  EXPECT_EQ(names[149].view(), "SYSOP 149");
  // Cut without a word to exactly 30 bytes, the size of the entry's string, so two names that
  // differ only after that give equal entries.
  EXPECT_EQ(names[150].view(), "A NAME THAT RUNS ON PAST THIRT");
  EXPECT_EQ(names[151].view(), "");
}

// Covers the switch as a run sees it, after upper-casing and with comments and COMPLETE. taken
// into account. A line with more than the keyword leaves it off and does not stop the reading.
TEST_F(ReadConfigurationTest, AnAnyOrderLineInAnyCaseAsksForCanonicalOrder) {
  struct Case {
    const char* config;
    bool any_order;
  };
  const Case cases[] = {
      {"OUTFILE report.txt\r\n", false},
      {"AnyOrder\r\n", true},
      {"  anyorder  \r\nOUTFILE report.txt\r\n", true},
      {"; ANYORDER\r\n;ANYORDER\r\n", false},
      {"COMPLETE.\r\nANYORDER\r\n", false},
      {"ANYORDER please\r\n", false},
      // A line that a file keyword takes keeps its meaning.
      {"OUTFILE anyorder\r\n", false},
  };
  for (const Case& c : cases) {
    Restart();
    ASSERT_EQ(Read(c.config).end, ConfigEnd::kDone) << c.config;
    EXPECT_EQ(state_->any_order, c.any_order) << c.config;
  }
  // Left by the last case, where the word was the value of OUTFILE and so became the name of the
  // report.
  EXPECT_TRUE(files_.Exists("ANYORDER"));
}

// The last STATFILE line wins even when its value is empty. The flag stays true, so a caller can
// tell an empty name from no STATFILE line at all and must not judge by the name alone.
TEST_F(ReadConfigurationTest, AStatFileWithoutValueIsStillConfigured) {
  ConfigResult result = Read("STATFILE stats.dat\r\nSTATFILE \r\n");
  ASSERT_EQ(result.end, ConfigEnd::kDone);
  EXPECT_TRUE(state_->stat_file_configured);
  EXPECT_TRUE(state_->stat_file_name.empty());
  EXPECT_FALSE(files_.Exists("STATS.DAT"));  // nothing is opened yet
}

// The tests below do not look at these bytes; the files need only exist, each with an identity of
// its own.
const char kList[] = "Boss,2:5020/1\r\n;\r\n";

// The identities of `names` on `files`.
std::vector<FileId> Ids(FileSystem& files,
                        const std::vector<std::string>& names) {
  std::vector<FileId> ids;
  for (const std::string& name : names) {
    FileId id;
    EXPECT_TRUE(FileIdOf(files, name, id)) << name;
    // Added even when the lookup failed, so that the entries keep the positions of their names and
    // the mismatch is shown at the right index.
    ids.push_back(id);
  }
  return ids;
}

// The lines of the configuration file `config` on `files`, as a run loads
// them.
ConfigLines Lines(FileSystem& files, const std::string& config) {
  // Declared before the file that uses it, so that it is destroyed after it. The returned lines
  // hold their own bytes and stay usable once the file is closed.
  IoContext io{files};
  TextFile file{io};
  OpenForReading(file, config);
  ConfigLines lines;
  EXPECT_EQ(LoadConfiguration(file, lines), ConfigEnd::kDone);
  CloseTextFile(file);
  return lines;
}

void ExpectSame(const std::vector<FileId>& got,
                const std::vector<FileId>& want) {
  // Stops here on different lengths, as the loop indexes both vectors by the length of one. ASSERT
  // returns from this function alone; the test that called it goes on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].device, want[i].device) << i;
    EXPECT_EQ(got[i].inode, want[i].inode) << i;
  }
}

// The result begins with the configuration itself and then follows the order of the lines. A list
// that does not exist is left out without an error, and a statistics file goes into its own
// vector, since it is refused as a report for another reason than an input.
TEST(InputFilesOfTest, TheConfigurationAndTheListsItNamesBeforeComplete) {
  MemoryFiles files;
  for (const char* name : {"a.pnt", "b.pnt", "s.lst", "c.pnt", "d.pnt", "e.pnt",
                           "f.pnt", "g.pnt"}) {
    files.Put(std::string("lists/") + name, kList);
  }
  files.Put("quill.cfg",
            "OUTFILE lists/g.pnt\r\n"             // no list
            "oldpointlist lists/A.PNT\r\n"        // any case
            "NEWPOINTLIST lists/missing.pnt\r\n"  // does not exist
            ";OLDPOINTLIST lists/c.pnt\r\n"       // a comment
            "STATFILE lists/d.pnt\r\n"            // no list
            "NEWPOINTLIST lists/b.pnt\r\n"
            "SYSOPLIST lists/s.lst\r\n"
            "OLDPOINTLIST\tlists/e.pnt\r\n"  // a tab: no keyword
            "COMPLETE.\r\n"
            "OLDPOINTLIST lists/f.pnt\r\n");  // after the end
  std::vector<FileId> stat_files;
  ExpectSame(
      InputFilesOf(files, "quill.cfg", Lines(files, "quill.cfg"), stat_files),
      Ids(files, {"quill.cfg", "lists/a.pnt", "lists/b.pnt", "lists/s.lst"}));
  ExpectSame(stat_files, Ids(files, {"lists/d.pnt"}));
}

// A FIFO gives its bytes once, so the identities have to come from the lines in memory; a second
// reading would find nothing. The same file is named as list and as statistics file and has to
// appear in both results.
TEST(InputFilesOfTest, APipedConfigurationGuardsItsListsLikeAFile) {
  ScratchDir dir;
  dir.Write("a.pnt", kList);
  std::string fifo = dir.File("quill.cfg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string text = "OLDPOINTLIST " + dir.path + "/a.pnt\r\nSTATFILE " +
                           dir.path +
                           "/a.pnt\r\nCOMPLETE.\r\nOLDPOINTLIST x\r\n";
  // Opening a FIFO for writing waits until a reader opens it, so one process could not do both in
  // turn. The child writes, while Lines opens the reading end in the parent and lets it go on.
  pid_t writer = ::fork();
  if (writer == 0) {
    int fd = ::open(fifo.c_str(), O_WRONLY);
    ssize_t n = ::write(fd, text.data(), text.size());
    ::_exit(n == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ConfigLines lines = Lines(SystemFiles(), fifo);
  int status = 0;
  ::waitpid(writer, &status, 0);
  // Read once, up to the COMPLETE. line; the lines are all there is.
  EXPECT_EQ(lines.size(), 3u);
  std::vector<FileId> stat_files;
  ExpectSame(InputFilesOf(SystemFiles(), fifo, lines, stat_files),
             Ids(SystemFiles(), {fifo, dir.File("a.pnt")}));
  ExpectSame(stat_files, Ids(SystemFiles(), {dir.File("a.pnt")}));
}

// "OUTFILE " and 247 letters make 255 bytes, which just fit; one letter more makes 256 and sets
// the mark, while the text stays at 255. The mark matters because a shortened name could be that
// of another file. The commented COMPLETE. does not end the load, the real one does and is held as
// the fourth line.
TEST(LoadConfigurationTest, MarksTheLinesLongerThan255Bytes) {
  MemoryFiles files;
  files.Put("quill.cfg", "OUTFILE " + std::string(247, 'r') + "\r\n" +
                             "OUTFILE " + std::string(248, 'r') + "\r\n" +
                             "; COMPLETE.\r\nComplete.\r\nnever\r\n");
  ConfigLines lines = Lines(files, "quill.cfg");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_FALSE(lines[0].cut);
  EXPECT_EQ(lines[0].text.size(), 255);
  EXPECT_TRUE(lines[1].cut);
  EXPECT_EQ(lines[1].text.size(), 255);
  EXPECT_FALSE(lines[2].cut);
  // Held as typed: the line is stored before it is upper-cased to look for its keyword, so that
  // notes can later quote it.
  EXPECT_EQ(lines[3].text.view(), "Complete.");
}

// How loading `bytes` ends: as the file quill.cfg (`as_file`), or read from
// standard input, a pipe; `lines` gets what is held. Allocations of
// `refused_from` bytes and more are refused while it loads.
ConfigEnd Load(const std::string& bytes, bool as_file, ConfigLines& lines,
               MemoryFiles& files, size_t refused_from = SIZE_MAX) {
  IoContext io{files};
  TextFile file{io};
  if (as_file) {
    files.Put("quill.cfg", bytes);
    OpenForReading(file, "quill.cfg");
  } else {
    files.standard_input = bytes;
    // The empty name opens standard input, which takes the bytes given just before.
    OpenForReading(file, "");
  }
  ConfigEnd end;
  {
    // The block limits the refusal to the load itself, so that putting, opening and closing the
    // file can still allocate. With the default of SIZE_MAX the load is not disturbed.
    RefusedAllocations refused(refused_from);
    end = LoadConfiguration(file, lines);
  }
  CloseTextFile(file);
  return end;
}

TEST(LoadConfigurationTest, ManyEmptyLinesTakeLittleMoreThanTheirBytes) {
  // A MiB of empty lines, 524,288 of them, then the keywords.
  const std::string bytes =
      std::string(1 << 20, '\n') + "OUTFILE r.txt\r\nCOMPLETE.\r\n";
  for (bool as_file : {true, false}) {
    SCOPED_TRACE(as_file ? "a file" : "a pipe");
    MemoryFiles files;
    ConfigLines lines;
    ASSERT_EQ(Load(bytes, as_file, lines, files), ConfigEnd::kDone);
    // Each '\n' ends a line of its own, so the empty lines number 1 << 20, and the two keyword
    // lines follow them.
    ASSERT_EQ(lines.size(), (size_t{1} << 20) + 2);
    EXPECT_EQ(lines[1 << 20].text.view(), "OUTFILE r.txt");
    EXPECT_EQ(lines[(1 << 20) + 1].text.view(), "COMPLETE.");
    // The bytes, 4 a line and a bit a line, with room for the vectors to
    // grow: no more than 16 bytes a line.
    const size_t taken = lines.held.bytes.capacity() +
                         lines.held.starts.capacity() * sizeof(uint32_t) +
                         lines.cut.capacity() / 8;
    // Holding a 255-byte text for each line would go over this bound many times, so the check
    // fails if the lines are ever kept that way.
    EXPECT_LT(taken, lines.size() * 16);
  }
}

// Two limits are tried from both sides. On disk the size alone decides; from a pipe the lines are
// counted as they come. 6,291,456 empty lines weigh 4 bytes each, exactly 24 MiB, and pass, and
// one more does not, although their bytes are far below 16 MiB.
TEST(LoadConfigurationTest,
     TooLargeIsRefusedAtOnceFromAFileAndOnTheWayFromAPipe) {
  struct Case {
    const char* what;
    std::string bytes;
    bool as_file;
    ConfigEnd end;
  } cases[] = {
      {"a file of 16 MiB", std::string(16 << 20, ';'), true, ConfigEnd::kDone},
      {"a file of one byte more", std::string((16 << 20) + 1, ';'), true,
       ConfigEnd::kTooLarge},
      {"a pipe of one line over 16 MiB", std::string((16 << 20) + 1, ';'),
       false, ConfigEnd::kDone},  // held as its first 255 bytes
      {"a pipe of lines of 255 bytes over 16 MiB", "", false,
       ConfigEnd::kTooLarge},
      // 24 MiB held: 4 bytes for each empty line.
      {"a pipe of 6,291,456 empty lines", std::string(6291456, '\n'), false,
       ConfigEnd::kDone},
      {"a pipe of one empty line more", std::string(6291457, '\n'), false,
       ConfigEnd::kTooLarge},
  };
  std::string lines_of_255;
  // Each line counts 255 bytes and one more, 256 in all, so 65,536 lines make exactly 16 MiB,
  // which is still allowed. The loop goes on while the size is equal to the limit and so adds the
  // one line that passes it.
  while (lines_of_255.size() <= (16u << 20)) {
    lines_of_255 += std::string(255, ';') + "\n";
  }
  // Filled in by position: the index has to follow the case of 255-byte lines if cases are added
  // before it.
  cases[3].bytes = lines_of_255;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    ConfigLines lines;
    if (c.as_file) {
      // A file too large is refused before its first read, which fails.
      files.Put("quill.cfg", "");
      files.FailReadsAfter("quill.cfg", c.end == ConfigEnd::kDone ? -1 : 0,
                           EIO);
    }
    EXPECT_EQ(Load(c.bytes, c.as_file, lines, files), c.end);
    if (c.end != ConfigEnd::kDone) {
      // A refused load leaves no lines behind, so a caller cannot take the first part of a
      // configuration for the whole.
      EXPECT_EQ(lines.size(), 0u);
    }
  }
}

TEST(LoadConfigurationTest, RefusedMemoryEndsTheLoad) {
  // Refusing an allocation depends on the test program's own operator new; in a build without it
  // the load would succeed, so the test is skipped.
  if (!kAllocationsCanBeRefused) GTEST_SKIP() << "no operator new of ours";
  // A configuration of 2 MiB of comments: its bytes are reserved at once,
  // or, from a pipe, grow past the 1 MiB that is refused.
  std::string bytes;
  while (bytes.size() < (2u << 20)) bytes += "; a comment of some length\r\n";
  for (bool as_file : {true, false}) {
    SCOPED_TRACE(as_file ? "a file" : "a pipe");
    MemoryFiles files;
    ConfigLines lines;
    // Both ways have to come back as a result and not as an exception that leaves the load.
    EXPECT_EQ(Load(bytes, as_file, lines, files, 1 << 20),
              ConfigEnd::kNoMemory);
    EXPECT_EQ(lines.size(), 0u);
  }
}

}  // namespace
}  // namespace quill
