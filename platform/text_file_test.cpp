#include "platform/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/scratch_dir.h"

namespace quill {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  // Every line ReadLine gives until AtEndOfFile.
  std::vector<std::string> ReadAll(const std::string& bytes) {
    OpenForReading(*file_, dir_.Write("in", bytes));
    std::vector<std::string> lines;
    Str255 line;
    while (!AtEndOfFile(*file_) && lines.size() < 100) {
      ReadLine(*file_, line);
      lines.emplace_back(line.view());
    }
    CloseTextFile(*file_);
    return lines;
  }

  ScratchDir dir_;
  IoContext io_;  // the context of the test's files
  std::unique_ptr<TextFile> file_ = std::make_unique<TextFile>(io_);
  std::unique_ptr<TextFile> other_ = std::make_unique<TextFile>(io_);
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
    OpenForReading(*file_, dir_.Write("in", c.bytes));
    std::vector<bool> cut;
    Str255 line;
    while (!AtEndOfFile(*file_) && cut.size() < 10) {
      ReadLine(*file_, line);
      cut.push_back(file_->line_cut);
    }
    CloseTextFile(*file_);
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
  OpenForReading(*file_, dir_.Write("in", "A"));
  Str255 line;
  EXPECT_FALSE(AtEndOfFile(*file_));
  ReadLine(*file_, line);
  EXPECT_EQ(line.view(), "A");
  EXPECT_TRUE(AtEndOfFile(*file_));
  ReadLine(*file_, line);
  EXPECT_EQ(line.view(), "");
  EXPECT_EQ(io_.pending_error, 0);
}

TEST_F(TextFileTest, ReopenStartsAgain) {
  OpenForReading(*file_, dir_.Write("in", "one\r\ntwo\r\n"));
  Str255 line;
  ReadLine(*file_, line);
  ReadLine(*file_, line);
  EXPECT_EQ(line.view(), "two");
  ReopenForReading(*file_);
  ReadLine(*file_, line);
  EXPECT_EQ(line.view(), "one");
}

TEST_F(TextFileTest, WritesWithFieldWidths) {
  CreateForWriting(*file_, dir_.File("out"));
  WriteText(*file_, "abc", 5);
  WriteText(*file_, "abc", 2);
  WriteByte(*file_, 'x', 3);
  WriteByte(*file_, 'y', 0);
  WriteInteger(*file_, -5, 0);
  WriteInteger(*file_, 42, 4);
  WriteFixed(*file_, 0.12, 5, 3);
  WriteLineEnd(*file_);
  // Nothing reaches a named disk file before the buffer fills or it closes.
  EXPECT_EQ(dir_.Read("out"), "");
  CloseTextFile(*file_);
  EXPECT_EQ(dir_.Read("out"), "  abcabc  xy-5  420.120\r\n");
}

TEST_F(TextFileTest, CreateEmptiesAnExistingFile) {
  CreateForWriting(*file_, dir_.Write("out", "old contents"));
  CloseTextFile(*file_);
  EXPECT_EQ(dir_.Read("out"), "");
}

TEST_F(TextFileTest, FailedOpensLeaveAnErrorPending) {
  struct Case {
    const char* what;
    void (*open)(TextFile&, std::string_view);
    std::string name;
  } cases[] = {
      {"read missing", OpenForReading, dir_.File("missing")},
      {"read directory", OpenForReading, dir_.path},
      {"create in missing dir", CreateForWriting, dir_.File("no/such")},
      {"create directory", CreateForWriting, dir_.path},
  };
  for (const Case& c : cases) {
    io_.pending_error = 0;
    c.open(*file_, c.name);
    EXPECT_EQ(file_->state, FileState::kClosed) << c.what;
    EXPECT_NE(io_.pending_error, 0) << c.what;
  }
}

TEST_F(TextFileTest, ReadOnlyFilesAreRefusedForWritingEvenForRoot) {
  std::string path = dir_.Write("ro", "keep");
  ::chmod(path.c_str(), 0444);
  CreateForWriting(*file_, path);
  EXPECT_NE(io_.pending_error, 0);
  EXPECT_EQ(dir_.Read("ro"), "keep");
  io_.pending_error = 0;
  OpenForReading(*file_, path);
  EXPECT_EQ(io_.pending_error, 0);
  CloseTextFile(*file_);
}

TEST_F(TextFileTest, PendingErrorSilencesEveryFileUntilCleared) {
  OpenForReading(*other_, dir_.Write("in", "line\r\n"));
  CreateForWriting(*file_, dir_.File("out"));
  auto never_opened = std::make_unique<TextFile>(io_);
  WriteText(*never_opened, "x");
  EXPECT_EQ(io_.pending_error, kErrorNotOpenForWriting);

  Str255 line = MakeStr("stale");
  ReadLine(*other_, line);
  EXPECT_EQ(line.view(), "");
  EXPECT_TRUE(AtEndOfFile(*other_));
  WriteText(*file_, "silenced");
  WriteLineEnd(*file_);

  io_.pending_error = 0;
  ReadLine(*other_, line);
  EXPECT_EQ(line.view(), "line");
  WriteText(*file_, "after");
  CloseTextFile(*file_);
  EXPECT_EQ(dir_.Read("out"), "after");
}

TEST_F(TextFileTest, AnotherContextsFilesAreNeitherSilencedNorSilence) {
  IoContext other_io;
  auto counted = std::make_unique<TextFile>(other_io);
  OpenForReading(*counted, dir_.Write("in", "one\r\ntwo\r\n"));
  CreateForWriting(*file_, dir_.File("out"));
  io_.pending_error = kErrorNotOpen;  // the run's files are silenced

  Str255 line;
  ReadLine(*counted, line);
  EXPECT_EQ(line.view(), "one");
  CloseTextFile(*counted);
  CloseTextFile(*counted);  // not open: pends in its own context only
  EXPECT_EQ(other_io.pending_error, kErrorNotOpen);
  EXPECT_EQ(io_.pending_error, kErrorNotOpen);

  io_.pending_error = 0;
  WriteText(*file_, "run");
  CloseTextFile(*file_);
  EXPECT_EQ(dir_.Read("out"), "run");
  EXPECT_EQ(other_io.pending_error, kErrorNotOpen);
}

TEST_F(TextFileTest, WrongStateCodes) {
  Str255 line;
  ReadLine(*file_, line);
  EXPECT_EQ(io_.pending_error, kErrorNotOpenForReading);
  io_.pending_error = 0;
  EXPECT_TRUE(AtEndOfFile(*file_));
  EXPECT_EQ(io_.pending_error, kErrorNotOpenForReading);
  io_.pending_error = 0;
  CloseTextFile(*file_);
  EXPECT_EQ(io_.pending_error, kErrorNotOpen);
  io_.pending_error = 0;
  CreateForWriting(*file_, dir_.File("out"));
  ReadLine(*file_, line);
  EXPECT_EQ(io_.pending_error, kErrorNotOpenForReading);
}

TEST_F(TextFileTest, ClosingPassesOnBytesWhileAnErrorIsPending) {
  CreateForWriting(*file_, dir_.File("out"));
  WriteText(*file_, "kept");
  io_.pending_error = kErrorNotOpen;
  WriteText(*file_, "dropped");
  CloseTextFile(*file_);
  EXPECT_EQ(dir_.Read("out"), "kept");
}

TEST_F(TextFileTest, TheEmptyNameIsTheStandardOutput) {
  CreateForWriting(*file_, "");
  EXPECT_EQ(file_->handle, 1);
  EXPECT_TRUE(file_->pass_on);
  CloseTextFile(*file_);
  EXPECT_EQ(io_.pending_error, 0);
  // Standard output is still usable.
  EXPECT_NE(::fcntl(1, F_GETFD), -1);
  OpenForReading(*file_, "");
  EXPECT_EQ(file_->handle, 0);
}

TEST_F(TextFileTest, WriteFailureOnAFullDevice) {
  CreateForWriting(*file_, "/dev/full");
  ASSERT_EQ(file_->state, FileState::kWriting);
  EXPECT_TRUE(file_->pass_on);
  WriteText(*file_, "x");
  EXPECT_NE(io_.pending_error, 0);
  EXPECT_TRUE(file_->write_failed);
}

TEST_F(TextFileTest, AnIndependentFileKeepsItsFailureToItself) {
  // The console: its failure leaves nothing pending, and a pending error
  // does not silence it.
  other_->independent = true;
  CreateForWriting(*other_, "/dev/full");
  ASSERT_EQ(other_->state, FileState::kWriting);
  WriteText(*other_, "x");
  EXPECT_TRUE(other_->write_failed);
  EXPECT_EQ(other_->failure, ENOSPC);
  EXPECT_EQ(io_.pending_error, 0);
  CreateForWriting(*file_, dir_.File("out"));
  io_.pending_error = kErrorNotOpen;
  auto console = std::make_unique<TextFile>(io_);
  console->independent = true;
  CreateForWriting(*console, dir_.File("console"));
  WriteText(*console, "shown");
  CloseTextFile(*console);
  EXPECT_EQ(dir_.Read("console"), "shown");
  CloseTextFile(*file_);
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
    OpenForReading(*file_, dir_.Write("in", c.bytes));
    Str255 line;
    ReadLine(*file_, line);
    EXPECT_EQ(file_->line_cut, c.cut) << c.bytes.size();
    ReadLine(*file_, line);
    EXPECT_FALSE(file_->line_cut);
    CloseTextFile(*file_);
  }
}

TEST_F(TextFileTest, AFileIsReadAgainThroughItsDescriptorAFifoIsNot) {
  std::string path = dir_.Write("in", "one\r\ntwo\r\n");
  OpenForReading(*file_, path);
  Str255 line;
  ReadLine(*file_, line);
  // Replaced under its name: the copy still reads what was opened.
  std::remove(path.c_str());
  dir_.Write("in", "other\r\n");
  ASSERT_TRUE(ReadAgainFromStart(*file_, *other_));
  ReadLine(*other_, line);
  EXPECT_EQ(line.view(), "one");
  CloseTextFile(*other_);
  ReadLine(*file_, line);
  EXPECT_EQ(line.view(), "two");  // the descriptor stays open, unmoved
  CloseTextFile(*file_);

  std::string fifo = dir_.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  OpenForReading(*file_, fifo);
  EXPECT_FALSE(ReadAgainFromStart(*file_, *other_));
  EXPECT_EQ(other_->state, FileState::kClosed);
  CloseTextFile(*file_);
  ::close(writer);
}

TEST_F(TextFileTest, WatchedLinesReachTheHookAsTheyAreRead) {
  std::vector<std::string> seen;
  auto hook = [](void* context, const Str255& line) {
    static_cast<std::vector<std::string>*>(context)->emplace_back(line.view());
  };
  OpenForReading(*file_, dir_.Write("in", "a\r\nb\r\nc"));
  Str255 line;
  ReadLine(*file_, line);  // before the watch
  WatchLines(*file_, hook, &seen);
  while (!AtEndOfFile(*file_)) ReadLine(*file_, line);
  EXPECT_EQ(seen, (std::vector<std::string>{"b", "c"}));
  CloseTextFile(*file_);
}

TEST_F(TextFileTest, AFifoWithoutAReaderIsRefusedForWriting) {
  std::string fifo = dir_.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  CreateForWriting(*file_, fifo);
  EXPECT_EQ(file_->state, FileState::kClosed);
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
      "Boss,2:5020/1\r\n" + std::string(300, 'x') + "\r\nlast";
  ChunkSource source{bytes};
  OpenForReadingFrom(*file_, {ChunkSource::Fill, &source}, "OLD.PNT");
  EXPECT_EQ(file_->state, FileState::kReading);
  EXPECT_EQ(file_->name.view(), "OLD.PNT");
  std::vector<std::string> lines;
  Str255 line;
  while (!AtEndOfFile(*file_)) {
    ReadLine(*file_, line);
    lines.emplace_back(line.view());
  }
  EXPECT_EQ(lines, ReadAll(bytes));
  EXPECT_EQ(lines.size(), 3u);
  OpenForReadingFrom(*file_, {ChunkSource::Fill, &source}, "OLD.PNT");
  CloseTextFile(*file_);
  EXPECT_EQ(io_.pending_error, 0);
}

}  // namespace
}  // namespace quill
