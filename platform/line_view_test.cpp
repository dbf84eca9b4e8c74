#include "platform/line_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "testing/memory_files.h"

namespace quill {
namespace {

// A source that gives its text in pieces of the given sizes, in turn (0
// for as much as the buffer takes), so that the buffer ends wherever a
// case needs it to.
struct PieceSource {
  std::string text;
  std::vector<int> pieces;
  size_t at = 0;
  size_t next = 0;
  static int Fill(void* context, char* buffer, int room) {
    auto& source = *static_cast<PieceSource*>(context);
    int want = room;
    if (!source.pieces.empty()) {
      const int piece = source.pieces[source.next++ % source.pieces.size()];
      if (piece > 0) want = std::min(piece, room);
    }
    const size_t n =
        std::min(source.text.size() - source.at, static_cast<size_t>(want));
    std::memcpy(buffer, source.text.data() + source.at, n);
    source.at += n;
    return static_cast<int>(n);
  }
};

// What one line read leaves: the line and what the file says after it.
struct Step {
  std::string line;
  bool cut = false;
  bool unended = false;
  int64_t offset = 0;
  int32_t pending = 0;
  bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Step& step) {
  return out << '"' << step.line << "\" cut " << step.cut << " unended "
             << step.unended << " at " << step.offset << " pending "
             << step.pending;
}

// Fills the buffer with LF, so that the stale bytes past a short fill are
// line ends: the view read must never take one.
void PoisonBuffer(TextFile& file) {
  std::memset(file.buffer, '\n', kTextBufferSize);
}

// How StepsOf reads each line: by ReadLine, by ReadLineView, or by
// TakeSameLine of a guess first, the line a read gives or the line before
// it or that line without its last byte, in turn, and ReadLineView when
// the guess is refused.
enum class ReadBy { kReadLine, kView, kGuess };

// Every line of `file` up to its end and one read past it, read `by`;
// `in_buffer` counts the views into the file's buffer, `want` gives the
// guesses.
std::vector<Step> StepsOf(TextFile& file, ReadBy by, int* in_buffer = nullptr,
                          const std::vector<Step>* want = nullptr) {
  std::vector<Step> steps;
  Str255 spare;
  bool past_end = false;
  while (steps.size() < 20000 && !past_end) {
    past_end = AtEndOfFile(file);
    std::string line;
    if (by == ReadBy::kReadLine) {
      ReadLine(file, spare);
      line = spare.view();
    } else {
      std::string_view got;
      std::string guess;
      if (by == ReadBy::kGuess && steps.size() < want->size()) {
        const size_t i = steps.size();
        guess = i % 3 == 0 ? (*want)[i].line
                : i % 3 == 1 && i > 0
                    ? (*want)[i - 1].line
                    : (*want)[i].line.substr(0, (*want)[i].line.size() / 2);
      }
      if (by != ReadBy::kGuess || !TakeSameLine(file, guess, got)) {
        got = ReadLineView(file);
      }
      if (in_buffer && !got.empty() && got.data() >= file.buffer &&
          got.data() < file.buffer + kReadBufferSize) {
        ++*in_buffer;
      }
      line = got;
    }
    steps.push_back({line, file.line_cut, file.unended, NextByteOffset(file),
                     file.io->pending_error});
  }
  return steps;
}

// The steps of `text` given in `pieces`, read by ReadLine, by ReadLineView
// and by guesses, must agree; gives how many lines the view read took from
// the buffer.
int ExpectSameSteps(const std::string& text, const std::vector<int>& pieces) {
  MemoryFiles files;
  IoContext io{files};
  TextFile plain{io}, viewed{io}, guessed{io};
  PieceSource plain_source{text, pieces}, viewed_source{text, pieces},
      guessed_source{text, pieces};
  OpenForReadingFrom(plain, {PieceSource::Fill, &plain_source}, "in");
  OpenForReadingFrom(viewed, {PieceSource::Fill, &viewed_source}, "in");
  OpenForReadingFrom(guessed, {PieceSource::Fill, &guessed_source}, "in");
  PoisonBuffer(plain);
  PoisonBuffer(viewed);
  PoisonBuffer(guessed);
  int in_buffer = 0;
  const std::vector<Step> want = StepsOf(plain, ReadBy::kReadLine);
  EXPECT_EQ(StepsOf(viewed, ReadBy::kView, &in_buffer), want);
  EXPECT_EQ(StepsOf(guessed, ReadBy::kGuess, nullptr, &want), want)
      << "with guesses";
  return in_buffer;
}

struct ViewCase {
  const char* what;
  std::string text;
  std::vector<int> pieces;
};

TEST(LineViewTest, ReadsEveryLineAsReadLineDoes) {
  const std::string l255(255, 'a'), l256(256, 'b'), l300(300, 'c');
  const ViewCase cases[] = {
      // The first line of each buffer is read by ReadLine, which refills
      // it; the pieces leave a line after it to be read as a view.
      {"LF as the buffer's last byte", "ab\r\ncd\r\nef\r\n", {8}},
      {"CR as the buffer's last byte, LF next", "ab\r\ncd\r\nef", {7}},
      {"CR alone as the buffer's last byte", "ab\rcd\ref", {6}},
      {"a line without its end in the buffer", "ab\r\ncd\r\n", {6}},
      {"CR as the file's last byte", "ab\r\ncd\r", {}},
      {"the three line ends", "a\r\nb\rc\nd\n\re\r\r\n", {}},
      {"no final line end", "ab\r\ncd", {}},
      {"no final line end at a buffer's edge", "ab\r\ncd", {6}},
      {"empty lines", "\r\n\r\n\n\r", {1}},
      {"the empty file", "", {}},
      {"255 bytes and CR LF", l255 + "\r\nx\r\n", {}},
      {"255 bytes, the CR at the buffer's edge", "x\n" + l255 + "\r\nx", {258}},
      {"255 bytes, the LF past the buffer", "x\n" + l255 + "\nx", {257}},
      {"256 bytes, cut", l256 + "\r\nx\r\n", {}},
      {"300 bytes over pieces", l300 + "\r\n" + l300 + "\rx", {100, 7}},
      {"a cut line at the file's end", l300, {}},
      {"byte 26 inside a line",
       "ab\r\ncd\x1a"
       "ef\r\n",
       {}},
      {"byte 26 after a line end",
       "ab\r\n\x1a"
       "cd\r\n",
       {}},
      {"byte 26 in a later piece", "ab\r\ncd\r\nef\x1a", {4}},
      {"byte 26 alone", "\x1a", {}},
      {"byte 26 past 255 bytes",
       l300 + "\x1a"
              "x\r\n",
       {}},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameSteps(c.text, c.pieces);
  }
}

TEST(LineViewTest, CommonLinesAreViewsIntoTheBuffer) {
  // Lines of many lengths over full buffers: the ends of each buffer meet
  // lines at every place, the rest are views.
  std::string text;
  for (int i = 0; text.size() < 3 * kTextBufferSize; ++i) {
    text += "Entry," + std::to_string(i) + "," + std::string(i % 97, 'x') +
            (i % 5 ? "\r\n" : "\n");
  }
  const int lines =
      static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const int in_buffer = ExpectSameSteps(text, {});
  EXPECT_EQ(in_buffer, lines);
}

// Lines that a read's end cuts in two, read by ReadLine and by
// ReadLineView: the steps are written out from the line rules, and every
// line the view read gives lies in the file's buffer, the lines that
// crossed a read's end and the cut lines too.
TEST(LineViewTest, LinesAcrossTheEndOfAReadAreWholeInTheBuffer) {
  const std::string a255(255, 'a'), b256(256, 'b'), c300(300, 'c');
  const std::string huge(2 * kTextBufferSize + 7, 'h');
  struct Case {
    const char* what;
    std::string text;
    std::vector<int> pieces;
    std::vector<Step> want;  // line, cut, unended, offset after it
  } cases[] = {
      {"255 bytes across a read",
       "x\r\n" + a255 + "\r\nB",
       {103, 0},
       {{"x", false, false, 3},
        {a255, false, false, 260},
        {"B", false, true, 261},
        {"", false, true, 261}}},
      {"256 bytes across a read, cut",
       "x\r\n" + b256 + "\r\nB",
       {203, 0},
       {{"x", false, false, 3},
        {b256.substr(0, 255), true, false, 261},
        {"B", false, true, 262},
        {"", false, true, 262}}},
      {"a read ends at the 255th byte of a longer line",
       "x\r\n" + c300 + "\r\nB",
       {3 + 255, 0},
       {{"x", false, false, 3},
        {c300.substr(0, 255), true, false, 305},
        {"B", false, true, 306},
        {"", false, true, 306}}},
      {"a cut line's rest over several reads",
       "x\r\n" + c300 + "\r\nB",
       {10, 100, 100, 0},
       {{"x", false, false, 3},
        {c300.substr(0, 255), true, false, 305},
        {"B", false, true, 306},
        {"", false, true, 306}}},
      {"CR as a read's last byte, LF first in the next",
       "ab\r\ncd\r\n",
       {3, 0},
       {{"ab", false, false, 4},
        {"cd", false, false, 8},
        {"", false, false, 8}}},
      {"CR alone as a read's last byte",
       "ab\rcd",
       {3, 0},
       {{"ab", false, false, 3}, {"cd", false, true, 5}, {"", false, true, 5}}},
      {"255 bytes, their CR a read's last byte",
       a255 + "\r\nx",
       {256, 0},
       {{a255, false, false, 257},
        {"x", false, true, 258},
        {"", false, true, 258}}},
      {"a cut line's CR as a read's last byte, LF first in the next",
       c300 + "\r\nB",
       {301, 0},
       {{c300.substr(0, 255), true, false, 302},
        {"B", false, true, 303},
        {"", false, true, 303}}},
      {"a cut line's CR as the file's last byte",
       c300 + "\r",
       {},
       {{c300.substr(0, 255), true, false, 301}, {"", false, false, 301}}},
      {"byte 26 right after a moved partial line",
       "ab\r\ncd\x1a"
       "ef\r\n",
       {6, 0},
       {{"ab", false, false, 4},
        {"cd", false, false, 6},
        {"", false, false, 6}}},
      {"byte 26 right after a moved CR",
       "ab\r\x1a"
       "cd",
       {3, 0},
       {{"ab", false, false, 3}, {"", false, false, 3}}},
      {"byte 26 right after a moved part of a cut line",
       c300 + "\x1a",
       {200, 0},
       {{c300.substr(0, 255), true, false, 300}, {"", false, false, 300}}},
      {"a line longer than the buffer",
       huge + "\r\nB",
       {},
       {{huge.substr(0, 255), true, false,
         static_cast<int64_t>(huge.size()) + 2},
        {"B", false, true, static_cast<int64_t>(huge.size()) + 3},
        {"", false, true, static_cast<int64_t>(huge.size()) + 3}}},
      {"one byte a read",
       "ab\r\ncd\r\ne",
       {1},
       {{"ab", false, false, 4},
        {"cd", false, false, 8},
        {"e", false, true, 9},
        {"", false, true, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const ReadBy by : {ReadBy::kReadLine, ReadBy::kView}) {
      MemoryFiles files;
      IoContext io{files};
      TextFile file{io};
      PieceSource source{c.text, c.pieces};
      OpenForReadingFrom(file, {PieceSource::Fill, &source}, "in");
      PoisonBuffer(file);
      int in_buffer = 0;
      EXPECT_EQ(StepsOf(file, by, &in_buffer), c.want);
      if (by == ReadBy::kView) {
        EXPECT_EQ(in_buffer, std::count_if(c.want.begin(), c.want.end(),
                                           [](const Step& step) {
                                             return !step.line.empty();
                                           }));
      }
    }
  }
}

TEST(LineViewTest, RandomBytesInRandomPiecesReadAsReadLineReadsThem) {
  std::mt19937 random(26);
  const char alphabet[] = {'a', 'b', ',', '\r', '\n', '\r', '\n', 26};
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int size = static_cast<int>(random() % 2000);
    while (static_cast<int>(text.size()) < size) {
      const char byte = alphabet[random() % sizeof alphabet];
      // Long runs of one byte, so that lines of 255 and 256 bytes come up.
      const int run = random() % 4 == 0 ? static_cast<int>(random() % 300) : 1;
      text.append(static_cast<size_t>(run),
                  byte == 26 && random() % 8 ? 'x' : byte);
    }
    std::vector<int> pieces;
    for (int i = 0; i < 5; ++i) pieces.push_back(1 + random() % 300);
    SCOPED_TRACE(testing::Message() << "round " << round);
    ExpectSameSteps(text, pieces);
    if (HasFailure()) return;
  }
}

// A file read by ReadLine and by ReadLineView over the same bytes.
class LineViewFilesTest : public ::testing::Test {
 protected:
  MemoryFiles files_;
  IoContext io_{files_};
  TextFile plain_{io_};
  TextFile viewed_{io_};
};

TEST_F(LineViewFilesTest, AFailedReadEndsTheLinesAsItDoesForReadLine) {
  std::string bytes;
  while (bytes.size() < 2 * kTextBufferSize)
    bytes += std::string(70, 'p') + "\r\n";
  files_.Put("in", bytes);
  files_.FailReadsAfter("in", kTextBufferSize + 100, EIO);
  OpenForReading(plain_, "in");
  const std::vector<Step> want = StepsOf(plain_, ReadBy::kReadLine);
  io_.pending_error = 0;
  OpenForReading(viewed_, "in");
  EXPECT_EQ(StepsOf(viewed_, ReadBy::kView), want);
  EXPECT_TRUE(viewed_.read_failed);
  EXPECT_FALSE(viewed_.unended);
  EXPECT_EQ(want.back().pending, EIO);
}

TEST_F(LineViewFilesTest, APendingErrorGivesTheEmptyLineAndConsumesNothing) {
  files_.Put("in", "one\r\ntwo\r\n");
  OpenForReading(viewed_, "in");
  Str255 spare;
  EXPECT_EQ(ReadLineView(viewed_), "one");
  io_.pending_error = EIO;
  EXPECT_EQ(ReadLineView(viewed_), "");
  io_.pending_error = 0;
  EXPECT_EQ(ReadLineView(viewed_), "two");
}

TEST_F(LineViewFilesTest, PositionalReadingAgainReadsTheSameLines) {
  std::string bytes;
  for (int i = 0; bytes.size() < kTextBufferSize + 1000; ++i) {
    bytes += "Entry," + std::to_string(i) + ",x\r\n";
  }
  files_.Put("in", bytes);
  OpenForReading(plain_, "in");
  ASSERT_TRUE(ReadAgainFromStart(plain_, viewed_));
  const std::vector<Step> viewed = StepsOf(viewed_, ReadBy::kView);
  EXPECT_EQ(StepsOf(plain_, ReadBy::kReadLine), viewed);
  // A piece of the file between two offsets, its last line cut by the end.
  ASSERT_TRUE(ReadAgainFromStart(plain_, viewed_));
  TextFile again{io_};
  ASSERT_TRUE(ReadAgainFromStart(plain_, again));
  const int64_t begin = 9, end = kTextBufferSize + 507;
  ReadBetween(viewed_, begin, end);
  ReadBetween(again, begin, end);
  EXPECT_EQ(StepsOf(viewed_, ReadBy::kView), StepsOf(again, ReadBy::kReadLine));
}

TEST_F(LineViewFilesTest, AFileNotOpenForReadingIsRefusedAsByReadLine) {
  Str255 spare;
  EXPECT_EQ(ReadLineView(viewed_), "");
  EXPECT_EQ(io_.pending_error, kErrorNotOpenForReading);
}

}  // namespace
}  // namespace quill
