#include "driver/config.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "driver/run_state.h"
#include "platform/scratch_dir.h"
#include "platform/text_file.h"

namespace quill {
namespace {

namespace fs = std::filesystem;

TEST(FindKeywordTest, FirstKeywordOfTheOrderAnywhereInTheLine) {
  struct Case {
    const char* line;
    Keyword expected;
  };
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindKeyword(c.line), c.expected) << c.line;
  }
}

TEST(CutToValueTest, CutsTheKeywordLengthFromTheFrontThenSpaces) {
  struct Case {
    const char* line;
    Keyword keyword;
    const char* value;
  };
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
  };
  for (const Case& c : cases) {
    Str255 line = MakeStr(c.line);
    CutToValue(line, c.keyword);
    EXPECT_EQ(line.view(), c.value) << c.line;
  }
}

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

// Each test runs in a fresh directory of its own.
class InDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quill_config_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_dir_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  static void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_, old_dir_;
  IoContext io_;  // the context of the files a test opens
};

using CanOpenFileTest = InDirectoryTest;

TEST_F(CanOpenFileTest, NeedsAnExistingFileThatMayBeWritten) {
  Put("plain.txt", "x");
  Put("readonly.txt", "x");
  ASSERT_EQ(chmod("readonly.txt", 0444), 0);
  fs::create_directory("dir");
  struct Case {
    const char* name;
    bool can_open;
  };
  const Case cases[] = {
      {"plain.txt", true}, {"PLAIN.TXT", true}, {"readonly.txt", false},
      {"dir", false},      {"missing", false},  {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanOpenFile(io_, c.name), c.can_open) << c.name;
    EXPECT_EQ(io_.pending_error, 0) << c.name;
  }
}

TEST_F(CanOpenFileTest, AnswersAlikeWhateverErrorWasPendingAndClearsIt) {
  Put("plain.txt", "x");
  io_.pending_error = kErrorNotOpenForWriting;
  EXPECT_TRUE(CanOpenFile(io_, "plain.txt"));
  EXPECT_EQ(io_.pending_error, 0);
  io_.pending_error = kErrorNotOpenForWriting;
  EXPECT_FALSE(CanOpenFile(io_, "missing"));
  EXPECT_EQ(io_.pending_error, 0);
}

class ReadConfigurationTest : public InDirectoryTest {
 protected:
  void SetUp() override {
    InDirectoryTest::SetUp();
    state_ = std::make_unique<RunState>(SystemFiles());
    Put("old.pnt", "Boss,2:5020/1\r\n");
    Put("new.pnt", "Boss,2:5020/2\r\n");
    Put("sysops.txt", "2:5020/1 Sysop\r\n");
  }
  ConfigResult Read(const std::string& config) {
    Put("quill.cfg", config);
    OpenForReading(state_->config, "quill.cfg");
    return ReadConfiguration(*state_);
  }

  std::unique_ptr<RunState> state_;
};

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
  EXPECT_EQ(result.name.view(), "LISTS\\OLD.PNT");

  fs::create_directory("Lists");
  Put("Lists/old.pnt", "Boss,2:5020/1\r\n");
  state_ = std::make_unique<RunState>(SystemFiles());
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
  EXPECT_EQ(s.stat_file_name.view(), "STATS.DAT");
  EXPECT_EQ(s.stat_handle, -1);
  EXPECT_TRUE(s.old_list_seen && s.new_list_seen && s.report_file_seen);
  ASSERT_EQ(s.not_point_names.size(), 2u);
  EXPECT_EQ(s.not_point_names[0].view(), "JOHN SMITH");
  // Only the ASCII letters are upper-cased.
  EXPECT_EQ(s.not_point_names[1].view(), "\xA8\xA2\xA0\xAD IVANOV");
  EXPECT_EQ(s.report.state, FileState::kWriting);
  EXPECT_TRUE(fs::exists("REPORT.TXT"));
  EXPECT_EQ(s.work_line.view(), "COMPLETE. MORE");
  // Nothing after the COMPLETE. line and nothing in a comment is handled.
  EXPECT_FALSE(fs::exists("AFTER.TXT"));
  EXPECT_FALSE(fs::exists("COMMENTED.TXT"));
}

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

TEST_F(ReadConfigurationTest, EveryOldListMustOpenAndTheLastOneCounts) {
  Put("second.pnt", "");
  ConfigResult result = Read(
      "OLDPOINTLIST old.pnt\r\n"
      "OLDPOINTLIST c:\\dir\\second.pnt\r\n");
  // The second value names a directory C:\DIR that does not exist.
  ASSERT_EQ(result.end, ConfigEnd::kCannotOpen);
  EXPECT_EQ(result.name.view(), "C:\\DIR\\SECOND.PNT");

  state_ = std::make_unique<RunState>(SystemFiles());
  result = Read("OLDPOINTLIST old.pnt\r\nOLDPOINTLIST second.pnt\r\n");
  ASSERT_EQ(result.end, ConfigEnd::kDone);
  EXPECT_EQ(state_->old_list_path.view(), "SECOND.PNT");
  Str255 line;
  ReadLine(state_->old_list, line);
  EXPECT_TRUE(line.empty());  // second.pnt is empty, old.pnt is not
  EXPECT_TRUE(AtEndOfFile(state_->old_list));

  state_ = std::make_unique<RunState>(SystemFiles());
  result = Read(
      "OLDPOINTLIST missing.pnt\r\n"
      "OLDPOINTLIST old.pnt\r\n"
      "OUTFILE report.txt\r\n");
  ASSERT_EQ(result.end, ConfigEnd::kCannotOpen);
  EXPECT_EQ(result.name.view(), "MISSING.PNT");
  EXPECT_FALSE(fs::exists("REPORT.TXT"));  // the lines after it are not read
}

TEST_F(ReadConfigurationTest, FilesThatCannotBeOpenedStopTheReading) {
  fs::create_directory("dir");
  Put("locked.pnt", "Boss,2:5020/1\r\n");
  ASSERT_EQ(chmod("locked.pnt", 0444), 0);
  struct Case {
    const char* config;
    const char* name;
    FileRole role;
    int32_t reason;
  };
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
  };
  for (const Case& c : cases) {
    state_ = std::make_unique<RunState>(SystemFiles());
    ConfigResult result = Read(c.config);
    EXPECT_EQ(result.end, ConfigEnd::kCannotOpen) << c.config;
    EXPECT_EQ(result.name.view(), c.name) << c.config;
    EXPECT_EQ(result.role, c.role) << c.config;
    EXPECT_EQ(result.reason, c.reason) << c.config;
    EXPECT_FALSE(state_->sysop_list_configured) << c.config;
  }
}

TEST_F(ReadConfigurationTest, AnEarlierReportStaysEmptyAndTheLastIsUsed) {
  Put("first.txt", "old contents");
  ConfigResult result = Read("OUTFILE first.txt\r\n OUTFILE second.txt\r\n");
  ASSERT_EQ(result.end, ConfigEnd::kDone);
  WriteText(state_->report, "text");
  CloseTextFile(state_->report);
  EXPECT_EQ(Get("first.txt"), "");
  EXPECT_EQ(Get("SECOND.TXT"), "text");
}

TEST_F(ReadConfigurationTest, IndentsAndSpacesBeforeASemicolon) {
  ConfigResult result = Read(
      "  OUTFILE report.txt\r\n"  // two spaces: the name gains an E
      " ;OUTFILE x\r\n");         // no comment: " ;OUTFIL" is cut
  ASSERT_EQ(result.end, ConfigEnd::kDone);
  EXPECT_TRUE(fs::exists("EREPORT.TXT"));
  EXPECT_TRUE(fs::exists("EX"));
  EXPECT_FALSE(fs::exists("REPORT.TXT"));
}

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
  EXPECT_EQ(names[150].view(), "A NAME THAT RUNS ON PAST THIRT");
  EXPECT_EQ(names[151].view(), "");
}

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
    state_ = std::make_unique<RunState>(SystemFiles());
    ASSERT_EQ(Read(c.config).end, ConfigEnd::kDone) << c.config;
    EXPECT_EQ(state_->any_order, c.any_order) << c.config;
  }
  EXPECT_TRUE(fs::exists("ANYORDER"));
}

TEST_F(ReadConfigurationTest, AStatFileWithoutValueIsStillConfigured) {
  ConfigResult result = Read("STATFILE stats.dat\r\nSTATFILE \r\n");
  ASSERT_EQ(result.end, ConfigEnd::kDone);
  EXPECT_TRUE(state_->stat_file_configured);
  EXPECT_TRUE(state_->stat_file_name.empty());
  EXPECT_FALSE(fs::exists("STATS.DAT"));  // nothing is opened yet
}

const char kList[] = "Boss,2:5020/1\r\n;\r\n";

// The identities of `names` in `dir`.
std::vector<FileId> Ids(const ScratchDir& dir,
                        const std::vector<std::string>& names) {
  std::vector<FileId> ids;
  for (const std::string& name : names) {
    FileId id;
    EXPECT_TRUE(FileIdOf(SystemFiles(), dir.File(name), id)) << name;
    ids.push_back(id);
  }
  return ids;
}

// The lines of the configuration file `config`, as a run loads them.
std::vector<ConfigLine> Lines(const std::string& config) {
  IoContext io;
  auto file = std::make_unique<TextFile>(io);
  OpenForReading(*file, config);
  std::vector<ConfigLine> lines;
  EXPECT_TRUE(LoadConfiguration(*file, lines));
  CloseTextFile(*file);
  return lines;
}

void ExpectSame(const std::vector<FileId>& got,
                const std::vector<FileId>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].device, want[i].device) << i;
    EXPECT_EQ(got[i].inode, want[i].inode) << i;
  }
}

TEST(InputFilesOfTest, TheConfigurationAndTheListsItNamesBeforeComplete) {
  ScratchDir dir;
  for (const char* name : {"a.pnt", "b.pnt", "s.lst", "c.pnt", "d.pnt", "e.pnt",
                           "f.pnt", "g.pnt"}) {
    dir.Write(name, kList);
  }
  std::string config = dir.Write("quill.cfg",
                                 "OUTFILE " + dir.path +
                                     "/g.pnt\r\n"  // no list
                                     "oldpointlist " +
                                     dir.path +
                                     "/A.PNT\r\n"  // any case
                                     "NEWPOINTLIST " +
                                     dir.path +
                                     "/missing.pnt\r\n"  // does not exist
                                     ";OLDPOINTLIST " +
                                     dir.path +
                                     "/c.pnt\r\n"  // a comment
                                     "STATFILE " +
                                     dir.path +
                                     "/d.pnt\r\n"  // no list
                                     "NEWPOINTLIST " +
                                     dir.path +
                                     "/b.pnt\r\n"
                                     "SYSOPLIST " +
                                     dir.path +
                                     "/s.lst\r\n"
                                     "OLDPOINTLIST\t" +
                                     dir.path +
                                     "/e.pnt\r\n"  // a tab: no keyword
                                     "COMPLETE.\r\n"
                                     "OLDPOINTLIST " +
                                     dir.path + "/f.pnt\r\n");  // after the end
  std::vector<FileId> stat_files;
  ExpectSame(InputFilesOf(SystemFiles(), config, Lines(config), stat_files),
             Ids(dir, {"quill.cfg", "a.pnt", "b.pnt", "s.lst"}));
  ExpectSame(stat_files, Ids(dir, {"d.pnt"}));
}

TEST(InputFilesOfTest, APipedConfigurationGuardsItsListsLikeAFile) {
  ScratchDir dir;
  dir.Write("a.pnt", kList);
  std::string fifo = dir.File("quill.cfg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string text = "OLDPOINTLIST " + dir.path + "/a.pnt\r\nSTATFILE " +
                           dir.path +
                           "/a.pnt\r\nCOMPLETE.\r\nOLDPOINTLIST x\r\n";
  pid_t writer = ::fork();
  if (writer == 0) {
    int fd = ::open(fifo.c_str(), O_WRONLY);
    ssize_t n = ::write(fd, text.data(), text.size());
    ::_exit(n == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  IoContext io;
  auto config = std::make_unique<TextFile>(io);
  OpenForReading(*config, fifo);
  std::vector<ConfigLine> lines;
  EXPECT_TRUE(LoadConfiguration(*config, lines));
  CloseTextFile(*config);
  int status = 0;
  ::waitpid(writer, &status, 0);
  // Read once, up to the COMPLETE. line; the lines are all there is.
  EXPECT_EQ(lines.size(), 3u);
  std::vector<FileId> stat_files;
  ExpectSame(InputFilesOf(SystemFiles(), fifo, lines, stat_files),
             Ids(dir, {"quill.cfg", "a.pnt"}));
  ExpectSame(stat_files, Ids(dir, {"a.pnt"}));
}

TEST(LoadConfigurationTest, MarksTheLinesLongerThan255Bytes) {
  ScratchDir dir;
  std::string config =
      dir.Write("quill.cfg", "OUTFILE " + std::string(247, 'r') + "\r\n" +
                                 "OUTFILE " + std::string(248, 'r') + "\r\n" +
                                 "; COMPLETE.\r\nComplete.\r\nnever\r\n");
  std::vector<ConfigLine> lines = Lines(config);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_FALSE(lines[0].cut);
  EXPECT_EQ(lines[0].text.size(), 255);
  EXPECT_TRUE(lines[1].cut);
  EXPECT_EQ(lines[1].text.size(), 255);
  EXPECT_FALSE(lines[2].cut);
  EXPECT_EQ(lines[3].text.view(), "Complete.");
}

}  // namespace
}  // namespace quill
