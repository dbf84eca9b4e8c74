#include "platform/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testing/memory_files.h"
#include "testing/scratch_dir.h"

namespace quill {
namespace {

// Every line ReadLine gives `file` until AtEndOfFile (100 at most); closes
// the file.
std::vector<std::string> LinesOf(TextFile& file) {
  std::vector<std::string> lines;
  Str255 line;
  while (!AtEndOfFile(file) && lines.size() < 100) {
    ReadLine(file, line);
    lines.emplace_back(line.view());
  }
  CloseTextFile(file);
  return lines;
}

// Text files on files in memory.
class TextFileTest : public ::testing::Test {
 protected:
  // Opens the file "in", holding `bytes`, as `file_`.
  void OpenIn(const std::string& bytes) {
    files_.Put("in", bytes);
    OpenForReading(file_, "in");
  }

  // The lines of a file holding `bytes`; the same bytes read from memory
  // directly give the same lines.
  std::vector<std::string> ReadAll(const std::string& bytes) {
    OpenIn(bytes);
    std::vector<std::string> lines = LinesOf(file_);
    OpenForReadingBytes(other_, bytes, "in");
    EXPECT_EQ(LinesOf(other_), lines) << "read from memory";
    return lines;
  }

  MemoryFiles files_;
  IoContext io_{files_};  // the context of the test's files
  TextFile file_{io_};
  TextFile other_{io_};
};

// Text files on the system's files, where the point is the system.
class TextFileOnDiskTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
  IoContext io_{SystemFiles()};  // the context of the test's files
  TextFile file_{io_};
  TextFile other_{io_};
};

using Lines = std::vector<std::string>;

TEST_F(TextFileTest, LineEnds) {
  struct Case {
    std::string bytes;
    Lines want;
  } cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},
      {"A\nB\nC\n", {"A", "B", "C"}},
      {"A\nB", {"A", "B"}},
      {"A\r\n\r\n", {"A", ""}},
      {"A\r\r\nB", {"A", "", "B"}},
      {"A\n\rB", {"A", "", "B"}},
      {"A\n\nB", {"A", "", "B"}},
      {"A\r\n\nB\rC\n", {"A", "", "B", "C"}},
      {"\n", {""}},
      {"AB\n\x1A"
       "CD",
       {"AB"}},
      {"", {}},
      {"\r\n", {""}},
      {"AB\x1A"
       "CD\r\nEF",
       {"AB"}},
      {"AB\r\n\x1A\r\nCD", {"AB"}},
      {"\x1A"
       "AB",
       {}},
      {"A\rxyz\x1A\r\n", {"A", "xyz"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAll(c.bytes), c.want) << testing::PrintToString(c.bytes);
    EXPECT_EQ(io_.pending_error, 0);
  }
}

TEST_F(TextFileTest, LongLinesAreCutAndTheRestSkipped) {
  std::string l255(255, 'a'), l256(256, 'b'), l300(300, 'c');
  EXPECT_EQ(ReadAll(l255 + "\r\nX"), (Lines{l255, "X"}));
  EXPECT_EQ(ReadAll(l256 + "\r\nX"), (Lines{std::string(255, 'b'), "X"}));
  EXPECT_EQ(ReadAll(l300 + "\r\nX\r\n"), (Lines{std::string(255, 'c'), "X"}));
  EXPECT_EQ(ReadAll(l300 + "\x1A"
                           "X"),
            (Lines{std::string(255, 'c')}));
  EXPECT_EQ(ReadAll(std::string(255, 'd') + "\x1A"),
            (Lines{std::string(255, 'd')}));
  // A line far longer than the read buffer.
  std::string huge(3 * kTextBufferSize + 7, 'h');
  EXPECT_EQ(ReadAll(huge + "\r\nX"), (Lines{std::string(255, 'h'), "X"}));
  // The rest is skipped up to a line end of any kind.
  EXPECT_EQ(ReadAll(l300 + "\nX\n"), (Lines{std::string(255, 'c'), "X"}));
  EXPECT_EQ(ReadAll(l300 + "\rX"), (Lines{std::string(255, 'c'), "X"}));
  EXPECT_EQ(ReadAll(l300 + "\n\rX"), (Lines{std::string(255, 'c'), "", "X"}));
}

TEST_F(TextFileTest, SaysWhetherTheLineReadLastWasCut) {
  struct Case {
    std::string bytes;
    std::vector<bool> cut;
  } cases[] = {
      {std::string(255, 'a') + "\r\nX", {false, false}},
      {std::string(256, 'a') + "\r\nX", {true, false}},
      {std::string(256, 'a') + "\nX", {true, false}},
      {std::string(256, 'a'), {true}},
      {std::string(255, 'a'), {false}},
      {std::string(255, 'a') + "\x1A", {false}},
      {std::string(256, 'a') + "\x1A", {true}},
      {std::string(kTextBufferSize + 5, 'a') + "\rX", {true, false}},
  };
  for (const Case& c : cases) {
    OpenIn(c.bytes);
    std::vector<bool> cut;
    Str255 line;
    while (!AtEndOfFile(file_) && cut.size() < 10) {
      ReadLine(file_, line);
      cut.push_back(file_.line_cut);
    }
    CloseTextFile(file_);
    EXPECT_EQ(cut, c.cut) << c.bytes.size() << " bytes";
  }
}

TEST_F(TextFileTest, LineEndSplitAcrossBuffers) {
  // CR as the last byte of one read block and LF as the first of the next.
  std::string first(kTextBufferSize - 1, ';');
  first[0] = 'A';
  Lines got = ReadAll(first + "\r\nB");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], "B");
  // A CR alone as the last byte of a block, the next line's first byte in the
  // next block.
  got = ReadAll(first + "\rB");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], "B");
  // LF lines whose ends fall on every place around the end of the block.
  for (int shift = 0; shift < 20; ++shift) {
    std::string bytes(kTextBufferSize - 10 + shift, ';');
    got = ReadAll(bytes + "\nB\nCD\n\nE");
    ASSERT_EQ(got.size(), 5u) << shift;
    EXPECT_EQ(got[1], "B") << shift;
    EXPECT_EQ(got[2], "CD") << shift;
    EXPECT_EQ(got[3], "") << shift;
    EXPECT_EQ(got[4], "E") << shift;
  }
}

TEST_F(TextFileTest, EndOfFileAndReadingPastIt) {
  OpenIn("A");
  Str255 line;
  EXPECT_FALSE(AtEndOfFile(file_));
  ReadLine(file_, line);
  EXPECT_EQ(line.view(), "A");
  EXPECT_TRUE(AtEndOfFile(file_));
  ReadLine(file_, line);
  EXPECT_EQ(line.view(), "");
  EXPECT_EQ(io_.pending_error, 0);
}

TEST_F(TextFileTest, WritesWithFieldWidths) {
  CreateForWriting(file_, "out");
  WriteText(file_, "abc", 5);
  WriteText(file_, "abc", 2);
  WriteByte(file_, 'x', 3);
  WriteByte(file_, 'y', 0);
  WriteInteger(file_, -5, 0);
  WriteInteger(file_, 42, 4);
  WriteFixed(file_, 0.12, 5, 3);
  WriteLineEnd(file_);
  // Nothing reaches a named disk file before the buffer fills or it closes.
  EXPECT_EQ(files_.Get("out"), "");
  CloseTextFile(file_);
  EXPECT_EQ(files_.Get("out"), "  abcabc  xy-5  420.120\r\n");
}

TEST_F(TextFileTest, CreateEmptiesAnExistingFile) {
  files_.Put("out", "old contents");
  CreateForWriting(file_, "out");
  CloseTextFile(file_);
  EXPECT_EQ(files_.Get("out"), "");
}

// Opens what cannot be opened in the existing directory `dir` as `file`:
// each opening fails and leaves an error pending.
void ExpectFailedOpens(TextFile& file, const std::string& dir) {
  struct Case {
    const char* what;
    void (*open)(TextFile&, std::string_view);
    std::string name;
  } cases[] = {
      {"read missing", OpenForReading, dir + "/missing"},
      {"read directory", OpenForReading, dir},
      {"create in missing dir", CreateForWriting, dir + "/no/such"},
      {"create directory", CreateForWriting, dir},
  };
  for (const Case& c : cases) {
    file.io->pending_error = 0;
    c.open(file, c.name);
    EXPECT_EQ(file.state, FileState::kClosed) << c.what;
    EXPECT_NE(file.io->pending_error, 0) << c.what;
  }
}

// A note names a file by the path it was opened at, found ignoring case;
// the name stays as given, for the console. A copy reading it again and
// bytes from memory keep theirs.
TEST_F(TextFileTest, ANoteNamesTheFileByThePathItWasOpenedAt) {
  files_.Put("lists/item.362", "Item,1:1/0\r\n");
  OpenForReading(file_, "LISTS\\ITEM.362");
  ASSERT_EQ(file_.state, FileState::kReading);
  EXPECT_EQ(file_.name.view(), "LISTS\\ITEM.362");
  EXPECT_EQ(NoteName(file_), "lists/item.362");
  ASSERT_TRUE(ReadAgainFromStart(file_, other_));
  EXPECT_EQ(NoteName(other_), "lists/item.362");
  OpenForReadingBytes(other_, "Item,1:1/0\r\n", "OLD.PNT");
  EXPECT_EQ(NoteName(other_), "OLD.PNT");
  // A failed opening has no path: the name as given.
  OpenForReading(file_, "MISSING.PNT");
  io_.pending_error = 0;
  EXPECT_EQ(NoteName(file_), "MISSING.PNT");
}

TEST_F(TextFileTest, FailedOpensLeaveAnErrorPending) {
  files_.MakeDirectory("lists");
  ExpectFailedOpens(file_, "lists");
}

TEST_F(TextFileOnDiskTest, FailedOpensLeaveAnErrorPending) {
  ExpectFailedOpens(file_, dir_.path);
}

TEST_F(TextFileOnDiskTest, ReadOnlyFilesAreRefusedForWritingEvenForRoot) {
  std::string path = dir_.Write("ro", "keep");
  ::chmod(path.c_str(), 0444);
  CreateForWriting(file_, path);
  EXPECT_NE(io_.pending_error, 0);
  EXPECT_EQ(dir_.Read("ro"), "keep");
  io_.pending_error = 0;
  OpenForReading(file_, path);
  EXPECT_EQ(io_.pending_error, 0);
  CloseTextFile(file_);
}

TEST_F(TextFileTest, PendingErrorSilencesEveryFileUntilCleared) {
  files_.Put("in", "line\r\n");
  OpenForReading(other_, "in");
  CreateForWriting(file_, "out");
  TextFile never_opened{io_};
  WriteText(never_opened, "x");
  EXPECT_EQ(io_.pending_error, kErrorNotOpenForWriting);

  Str255 line = MakeStr("stale");
  ReadLine(other_, line);
  EXPECT_EQ(line.view(), "");
  EXPECT_TRUE(AtEndOfFile(other_));
  WriteText(file_, "silenced");
  WriteLineEnd(file_);

  io_.pending_error = 0;
  ReadLine(other_, line);
  EXPECT_EQ(line.view(), "line");
  WriteText(file_, "after");
  CloseTextFile(file_);
  EXPECT_EQ(files_.Get("out"), "after");
}

TEST_F(TextFileTest, AnotherContextsFilesAreNeitherSilencedNorSilence) {
  IoContext other_io{files_};
  TextFile counted{other_io};
  files_.Put("in", "one\r\ntwo\r\n");
  OpenForReading(counted, "in");
  CreateForWriting(file_, "out");
  io_.pending_error = kErrorNotOpen;  // the run's files are silenced

  Str255 line;
  ReadLine(counted, line);
  EXPECT_EQ(line.view(), "one");
  CloseTextFile(counted);
  CloseTextFile(counted);  // not open: pends in its own context only
  EXPECT_EQ(other_io.pending_error, kErrorNotOpen);
  EXPECT_EQ(io_.pending_error, kErrorNotOpen);

  io_.pending_error = 0;
  WriteText(file_, "run");
  CloseTextFile(file_);
  EXPECT_EQ(files_.Get("out"), "run");
  EXPECT_EQ(other_io.pending_error, kErrorNotOpen);
}

TEST_F(TextFileTest, WrongStateCodes) {
  Str255 line;
  ReadLine(file_, line);
  EXPECT_EQ(io_.pending_error, kErrorNotOpenForReading);
  io_.pending_error = 0;
  EXPECT_TRUE(AtEndOfFile(file_));
  EXPECT_EQ(io_.pending_error, kErrorNotOpenForReading);
  io_.pending_error = 0;
  CloseTextFile(file_);
  EXPECT_EQ(io_.pending_error, kErrorNotOpen);
  io_.pending_error = 0;
  CreateForWriting(file_, "out");
  ReadLine(file_, line);
  EXPECT_EQ(io_.pending_error, kErrorNotOpenForReading);
}

TEST_F(TextFileTest, ClosingPassesOnBytesWhileAnErrorIsPending) {
  CreateForWriting(file_, "out");
  WriteText(file_, "kept");
  io_.pending_error = kErrorNotOpen;
  WriteText(file_, "dropped");
  CloseTextFile(file_);
  EXPECT_EQ(files_.Get("out"), "kept");
}

TEST_F(TextFileTest, AFullDiskFailsTheWriteThatMeetsIt) {
  // The report meets the full disk when its buffer is passed on at the
  // close; the console, independent, keeps its failure to itself.
  files_.SetCapacity(10);
  CreateForWriting(file_, "out");
  WriteText(file_, "0123456789abcdef");
  CloseTextFile(file_);
  EXPECT_EQ(files_.Get("out"), "0123456789");
  EXPECT_TRUE(file_.write_failed);
  EXPECT_EQ(file_.failure, ENOSPC);
  EXPECT_EQ(io_.pending_error, ENOSPC);
  io_.pending_error = 0;
  other_.independent = true;
  CreateForWriting(other_, "console");
  WriteText(other_, "x");
  CloseTextFile(other_);
  EXPECT_TRUE(other_.write_failed);
  EXPECT_EQ(other_.failure, ENOSPC);
  EXPECT_EQ(io_.pending_error, 0);
}

TEST_F(TextFileTest, AFailedReadEndsTheFileAndLeavesItsErrorPending) {
  // Lines of 1000 bytes; the first buffer reads whole, the second fails.
  const std::string line(998, 'x');
  std::string bytes;
  while (bytes.size() < 2 * kTextBufferSize) bytes += line + "\r\n";
  OpenIn(bytes);
  files_.FailReadsAfter("in", kTextBufferSize, EIO);
  const size_t whole_lines = kTextBufferSize / 1000;
  std::vector<std::string> lines = LinesOf(file_);
  EXPECT_GE(lines.size(), whole_lines);
  EXPECT_LE(lines.size(), whole_lines + 1);
  EXPECT_TRUE(file_.read_failed);
  EXPECT_EQ(file_.failure, EIO);
  EXPECT_EQ(io_.pending_error, EIO);
}

TEST_F(TextFileOnDiskTest, AFileWrittenOnDiskReadsBackLineByLine) {
  // More than a buffer's worth, so that it is passed on and read in parts;
  // the lines come back cut to 255 bytes.
  std::vector<std::string> want;
  CreateForWriting(file_, dir_.File("out"));
  for (int i = 0; i < 100; ++i) {
    const std::string line(1000 + i, static_cast<char>('a' + i % 26));
    WriteText(file_, line);
    WriteLineEnd(file_);
    want.push_back(line.substr(0, 255));
  }
  CloseTextFile(file_);
  OpenForReading(file_, dir_.File("out"));
  EXPECT_EQ(LinesOf(file_), want);
  EXPECT_EQ(io_.pending_error, 0);
}

TEST_F(TextFileOnDiskTest, TheEmptyNameIsTheStandardOutput) {
  CreateForWriting(file_, "");
  EXPECT_EQ(file_.handle, 1);
  EXPECT_TRUE(file_.pass_on);
  CloseTextFile(file_);
  EXPECT_EQ(io_.pending_error, 0);
  // Standard output is still usable.
  EXPECT_NE(::fcntl(1, F_GETFD), -1);
  OpenForReading(file_, "");
  EXPECT_EQ(file_.handle, 0);
}

TEST_F(TextFileOnDiskTest, WriteFailureOnAFullDevice) {
  CreateForWriting(file_, "/dev/full");
  ASSERT_EQ(file_.state, FileState::kWriting);
  EXPECT_TRUE(file_.pass_on);
  WriteText(file_, "x");
  EXPECT_NE(io_.pending_error, 0);
  EXPECT_TRUE(file_.write_failed);
}

TEST_F(TextFileOnDiskTest, AnIndependentFileKeepsItsFailureToItself) {
  // The console: its failure leaves nothing pending, and a pending error
  // does not silence it.
  other_.independent = true;
  CreateForWriting(other_, "/dev/full");
  ASSERT_EQ(other_.state, FileState::kWriting);
  WriteText(other_, "x");
  EXPECT_TRUE(other_.write_failed);
  EXPECT_EQ(other_.failure, ENOSPC);
  EXPECT_EQ(io_.pending_error, 0);
  CreateForWriting(file_, dir_.File("out"));
  io_.pending_error = kErrorNotOpen;
  TextFile console{io_};
  console.independent = true;
  CreateForWriting(console, dir_.File("console"));
  WriteText(console, "shown");
  CloseTextFile(console);
  EXPECT_EQ(dir_.Read("console"), "shown");
  CloseTextFile(file_);
}

TEST_F(TextFileTest, LinesLongerThan255BytesAreMarkedCut) {
  struct Case {
    std::string bytes;
    bool cut;
  } cases[] = {
      {std::string(255, 'a') + "\r\nX", false},
      {std::string(255, 'a') + "\x1A", false},
      {std::string(255, 'a'), false},
      {std::string(256, 'a') + "\r\nX", true},
      {std::string(3 * kTextBufferSize, 'a') + "\rX", true},
      {"short\r\nX", false},
  };
  for (const Case& c : cases) {
    OpenIn(c.bytes);
    Str255 line;
    ReadLine(file_, line);
    EXPECT_EQ(file_.line_cut, c.cut) << c.bytes.size();
    ReadLine(file_, line);
    EXPECT_FALSE(file_.line_cut);
    CloseTextFile(file_);
  }
}

// Only a last line that runs to the end of the bytes is unended: a line
// end or a byte 26 after it, or no line at all, is a whole file.
TEST_F(TextFileTest, ALastLineWithoutLineEndIsMarkedUnended) {
  const std::string buffer_full(kTextBufferSize, 'a');
  struct Case {
    std::string bytes;
    bool unended;
  } cases[] = {
      {"", false},
      {"one\r\ntwo\r\n", false},
      {"one\r\ntwo\r", false},
      {"one\r\ntwo\n", false},
      {"one\r\ntwo\x1A", false},
      {"one\r\ntwo\x1A\r\nmore", false},
      {"one\r\n\x1A", false},
      {"one\r\ntwo", true},
      {"one\r\nEntry,3,Cut_in_mi", true},
      {"x", true},
      {std::string(300, 'a'), true},  // cut, and unended
      {std::string(300, 'a') + "\r\n", false},
      {buffer_full, true},  // the end falls on the buffer's end
      {buffer_full + "\r\n", false},
      {"one\r\n" + buffer_full.substr(6), true},
  };
  for (const Case& c : cases) {
    OpenIn(c.bytes);
    Str255 line;
    while (!AtEndOfFile(file_)) {
      EXPECT_FALSE(file_.unended) << "before the last line";
      ReadLine(file_, line);
    }
    // Reading past the end keeps what the last line said.
    ReadLine(file_, line);
    EXPECT_EQ(file_.unended, c.unended) << c.bytes.substr(0, 40);
    CloseTextFile(file_);
  }
  // A read that fails is no end of the file.
  files_.Put("in", "one\r\ntwo");
  files_.FailReadsAfter("in", 5, EIO);
  OpenForReading(file_, "in");
  Str255 line;
  ReadLine(file_, line);
  ReadLine(file_, line);
  EXPECT_TRUE(file_.read_failed);
  EXPECT_FALSE(file_.unended);
  CloseTextFile(file_);
}

// Reads the first line of `file`, open on the lines "one" and "two", has
// `replace` put another file under its name, and reads the file again
// from its start as `copy`: the copy still reads what was opened, and
// `file` goes on where it stood. Closes both.
template <typename Replace>
void ExpectReadAgainAsOpened(TextFile& file, TextFile& copy, Replace replace) {
  Str255 line;
  ReadLine(file, line);
  replace();
  ASSERT_TRUE(ReadAgainFromStart(file, copy));
  ReadLine(copy, line);
  EXPECT_EQ(line.view(), "one");
  CloseTextFile(copy);
  ReadLine(file, line);
  EXPECT_EQ(line.view(), "two");  // the handle stays open, unmoved
  CloseTextFile(file);
}

// Each line's first byte is where NextByteOffset stood before it was read,
// over every kind of line end, a cut line and buffer refills; the bytes
// read at that offset begin with the line.
TEST_F(TextFileTest, EachLineBeginsAtTheOffsetBeforeIt) {
  const std::string bytes = "a\r\nbb\rccc\n\r\n" + std::string(300, 'x') +
                            "\r\n" + std::string(kTextBufferSize - 5, 'y') +
                            "\r\nlast";
  OpenIn(bytes);
  std::vector<int64_t> offsets;
  Str255 line;
  while (!AtEndOfFile(file_)) {
    const int64_t at = NextByteOffset(file_);
    offsets.push_back(at);
    ReadLine(file_, line);
    ASSERT_EQ(bytes.substr(static_cast<size_t>(at), line.len), line.view());
    char first = 0;
    if (line.len > 0) {
      ASSERT_EQ(ReadBytesAt(file_, &first, 1, at), 1);
      EXPECT_EQ(first, line.bytes[0]);
    }
  }
  EXPECT_EQ(offsets, (std::vector<int64_t>{0, 3, 6, 10, 12, 314,
                                           314 + kTextBufferSize - 3}));
  CloseTextFile(file_);
}

TEST_F(TextFileTest, AFailedReadAtAnOffsetIsAFailedReadOfTheFile) {
  OpenIn("one\r\ntwo\r\n");
  files_.FailReadsAfter("in", 4, EIO);
  char bytes[8];
  EXPECT_EQ(ReadBytesAt(file_, bytes, sizeof bytes, 2), 2);
  EXPECT_EQ(io_.pending_error, 0);
  EXPECT_EQ(ReadBytesAt(file_, bytes, sizeof bytes, 4), -EIO);
  EXPECT_TRUE(file_.read_failed);
  EXPECT_EQ(file_.failure, EIO);
  EXPECT_EQ(io_.pending_error, EIO);
  io_.pending_error = 0;
  CloseTextFile(file_);
}

TEST_F(TextFileTest, AFileIsReadAgainThroughItsHandle) {
  OpenIn("one\r\ntwo\r\n");
  ExpectReadAgainAsOpened(file_, other_, [&] {
    files_.Remove("in");
    files_.Put("in", "other\r\n");
  });
  EXPECT_EQ(files_.OpenHandles(), 0);

  // Bytes read from memory have no handle to read again through.
  const std::string bytes = "one\r\n";
  OpenForReadingBytes(file_, bytes, "in");
  EXPECT_FALSE(ReadAgainFromStart(file_, other_));
  EXPECT_EQ(other_.state, FileState::kClosed);
  CloseTextFile(file_);
}

TEST_F(TextFileOnDiskTest, AFileIsReadAgainThroughItsDescriptorAFifoIsNot) {
  std::string path = dir_.Write("in", "one\r\ntwo\r\n");
  OpenForReading(file_, path);
  ExpectReadAgainAsOpened(file_, other_, [&] {
    std::remove(path.c_str());
    dir_.Write("in", "other\r\n");
  });

  std::string fifo = dir_.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  OpenForReading(file_, fifo);
  EXPECT_FALSE(ReadAgainFromStart(file_, other_));
  EXPECT_EQ(other_.state, FileState::kClosed);
  CloseTextFile(file_);
  ::close(writer);
}

// A positional read between two offsets takes the lines of those bytes
// alone, across refills of the buffer: a CR as the last byte is a line end
// of its own, a line cut by the end is the last line, and the offsets are
// the file's.
TEST_F(TextFileTest, APositionalReadBetweenTwoOffsetsEndsBeforeTheSecond) {
  const std::string big(kTextBufferSize + 10, 'y');
  const std::string bytes = "skip\r\nB1\r\n" + big + "\nB2\r\nB3\r\n";
  OpenIn(bytes);
  const int64_t begin = 6;                   // "B1"
  const int64_t cr = bytes.rfind("B3") - 2;  // the CR of "B2"'s CR LF
  struct Case {
    int64_t end;
    std::vector<std::string> lines;
    int64_t stop;  // NextByteOffset at the end
  } cases[] = {
      {cr + 1, {"B1", big.substr(0, 255), "B2"}, cr + 1},
      {cr, {"B1", big.substr(0, 255), "B2"}, cr},
      {cr - 1, {"B1", big.substr(0, 255), "B"}, cr - 1},
      {begin, {}, begin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    ASSERT_TRUE(ReadAgainFromStart(file_, other_));
    ReadBetween(other_, begin, c.end);
    EXPECT_EQ(NextByteOffset(other_), begin);
    std::vector<std::string> lines;
    Str255 line;
    while (!AtEndOfFile(other_)) {
      ReadLine(other_, line);
      lines.emplace_back(line.view());
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(NextByteOffset(other_), c.stop);
    EXPECT_FALSE(other_.read_failed);
    CloseTextFile(other_);
  }
  CloseTextFile(file_);
}

// Positional reads a few bytes at a time: every line crosses the end of a
// read, each is whole and where it stands in the file, and a line end or a
// byte 26 past the reads' last byte is not taken before it is read.
TEST_F(TextFileTest, PositionalReadsOfAFewBytesGiveWholeLinesAtTheirOffsets) {
  const std::string c300(300, 'c');
  const std::string bytes =
      "skip\r\nB1\r\n" + c300 + "\r\nab\rcd\n\r\nlast\x1a" + "after\r\n";
  OpenIn(bytes);
  struct Line {
    int64_t at;
    std::string line;
    bool cut;
    bool operator==(const Line&) const = default;
  };
  const std::vector<Line> want = {
      {6, "B1", false},   {10, c300.substr(0, 255), true},
      {312, "ab", false}, {315, "cd", false},
      {318, "", false},   {320, "last", false}};
  for (const int read_size : {1, 2, 7, 256, kTextBufferSize}) {
    SCOPED_TRACE(read_size);
    ASSERT_TRUE(ReadAgainFromStart(file_, other_));
    other_.read_size = read_size;
    ReadBetween(other_, 6, static_cast<int64_t>(bytes.size()));
    std::vector<Line> got;
    Str255 line;
    while (!AtEndOfFile(other_) && got.size() < 10) {
      const int64_t at = NextByteOffset(other_);
      ReadLine(other_, line);
      got.push_back({at, std::string(line.view()), other_.line_cut});
    }
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
    EXPECT_EQ(NextByteOffset(other_), 324);  // the byte 26
    EXPECT_FALSE(other_.unended);
    CloseTextFile(other_);
  }
  CloseTextFile(file_);
}

TEST_F(TextFileOnDiskTest, AFifoWithoutAReaderIsRefusedForWriting) {
  std::string fifo = dir_.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  CreateForWriting(file_, fifo);
  EXPECT_EQ(file_.state, FileState::kClosed);
  EXPECT_EQ(io_.pending_error, ENXIO);
}

// A source that gives its text a few bytes at a time, so that line ends
// fall across refills.
struct ChunkSource {
  std::string text;
  size_t at = 0;
  static int Fill(void* context, char* buffer, int room) {
    auto& source = *static_cast<ChunkSource*>(context);
    size_t n = std::min<size_t>(
        {source.text.size() - source.at, 3, static_cast<size_t>(room)});
    std::memcpy(buffer, source.text.data() + source.at, n);
    source.at += n;
    return static_cast<int>(n);
  }
};

TEST_F(TextFileTest, AFileReadFromASourceReadsLikeAFile) {
  const std::string bytes =
      "Item,2:5020/1\r\n" + std::string(300, 'x') + "\r\nlast";
  ChunkSource source{bytes};
  OpenForReadingFrom(file_, {ChunkSource::Fill, &source}, "OLD.PNT");
  EXPECT_EQ(file_.state, FileState::kReading);
  EXPECT_EQ(file_.name.view(), "OLD.PNT");
  std::vector<std::string> lines;
  Str255 line;
  while (!AtEndOfFile(file_)) {
    ReadLine(file_, line);
    lines.emplace_back(line.view());
  }
  EXPECT_EQ(lines, ReadAll(bytes));
  EXPECT_EQ(lines.size(), 3u);
  OpenForReadingFrom(file_, {ChunkSource::Fill, &source}, "OLD.PNT");
  CloseTextFile(file_);
  EXPECT_EQ(io_.pending_error, 0);
}

}  // namespace
}  // namespace quill
