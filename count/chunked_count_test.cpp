#include "count/chunked_count.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "testing/memory_files.h"
#include "testing/pointlists.h"
#include "testing/refused_allocations.h"

namespace quill {
namespace {

// Counts the regular file that `list` reads in the chunks of `split`, one
// after another on this thread: the background count's work, on one thread.
ChunkTotal CountInChunks(const TextFile& list, const ChunkSplit& split,
                         const std::vector<Str30>& not_points,
                         SeenNames& seen) {
  FileStatus status;
  if (list.files->StatHandle(list.handle, status) != 0) {
    return {{}, true, EIO};
  }
  IoContext io{*list.files};
  TextFile reader{io};
  LineCounter counter;
  StartCounting(counter, not_points, seen);
  std::vector<ChunkResult> chunks;
  for (int piece = 0; piece < split.pieces; ++piece) {
    const ChunkRange range =
        PieceRange(list, reader, status.size, split, piece);
    chunks.push_back(CountChunk(list, reader, range, counter));
  }
  return SumChunks(chunks);
}

// Opens `text` as a regular file of its own and counts it both ways: the
// single pass and the chunks of `split`.
class ChunkedCountTest : public ::testing::Test {
 protected:
  void Open(const std::string& text) {
    if (list_.state != FileState::kClosed) CloseTextFile(list_);
    io_.pending_error = 0;
    files_.Put("list.pnt", text);
    OpenForReading(list_, "list.pnt");
    ASSERT_EQ(list_.state, FileState::kReading);
  }

  void TearDown() override {
    if (list_.state != FileState::kClosed) CloseTextFile(list_);
  }

  ListCounts Single(const std::vector<Str30>& not_points = {}) {
    IoContext io{files_};
    TextFile file{io};
    OpenForReading(file, "list.pnt");
    SeenNames seen;
    ListCounts counts = CountPointlist(file, not_points, seen);
    single_failed_ = file.read_failed;
    CloseTextFile(file);
    return counts;
  }

  ChunkTotal Chunked(const ChunkSplit& split,
                     const std::vector<Str30>& not_points = {}) {
    SeenNames seen;
    return CountInChunks(list_, split, not_points, seen);
  }

  // How many chunks `split` cuts the list into.
  int Chunks(const ChunkSplit& split) {
    IoContext io{files_};
    TextFile reader{io};
    const int64_t size = static_cast<int64_t>(files_.Get("list.pnt").size());
    int chunks = 0;
    int64_t end = 0;
    for (int piece = 0; piece < split.pieces; ++piece) {
      const ChunkRange range = PieceRange(list_, reader, size, split, piece);
      if (range.empty()) continue;
      EXPECT_EQ(range.begin, end) << "piece " << piece;  // they fit together
      end = range.end;
      ++chunks;
    }
    EXPECT_EQ(end, INT64_MAX);
    return chunks;
  }

  // Counts the list in every number of pieces up to `most`, over walks of
  // any length, and expects the single pass's counts; gives the most chunks
  // a split made.
  int ExpectSameEveryWay(const std::vector<Str30>& not_points, int most) {
    const ListCounts single = Single(not_points);
    int chunks = 0;
    for (int pieces = 1; pieces <= most; ++pieces) {
      for (int64_t walk : {int64_t{8}, int64_t{60}, int64_t{1} << 20}) {
        SCOPED_TRACE(std::to_string(pieces) + " pieces, walk " +
                     std::to_string(walk));
        const ChunkSplit split{pieces, walk};
        const ChunkTotal total = Chunked(split, not_points);
        EXPECT_EQ(total.counts.nodes, single.nodes);
        EXPECT_EQ(total.counts.points, single.points);
        EXPECT_EQ(total.counts.real_points, single.real_points);
        EXPECT_FALSE(total.counts.out_of_memory);
        EXPECT_FALSE(total.read_failed);
        chunks = std::max(chunks, Chunks(split));
      }
    }
    return chunks;
  }

  MemoryFiles files_;
  IoContext io_{files_};
  TextFile list_{io_};
  bool single_failed_ = false;
};

// A name of `letter` and the digits of `number`.
std::string Name(char letter, unsigned number) {
  std::string name(1, letter);
  name += std::to_string(number);
  return name;
}

// A point line of `name`.
std::string Point(int number, const std::string& name,
                  const char* end = "\r\n") {
  return "Point," + std::to_string(number) + ",St,Town," + name +
         ",-Unpublished-,9600" + end;
}

// Nets 1 to `nets`, each of one node with the points of Ann and Bob, lines
// ended by `end`.
std::string Nets(int nets, const char* end) {
  std::string text;
  for (int net = 1; net <= nets; ++net) {
    text += "Boss,2:" + std::to_string(net) + "/1" + end +
            Point(1, "Ann", end) + Point(2, "Bob", end);
  }
  return text;
}

TEST_F(ChunkedCountTest, EveryCutCountsAsTheSinglePass) {
  const std::string long_boss = "Boss," + std::string(260, 'x') + ":50/1";
  struct Case {
    const char* what;
    std::string text;
    std::vector<Str30> not_points;
  } cases[] = {
      {"nets met again later",
       "Boss,2:5001/1\r\n" + Point(1, "Ann") + Point(2, "Bob") +
           "Boss,2:5002/1\r\n" + Point(1, "Ann") + "Boss,2:5001/2\r\n" +
           Point(1, "Ann") + Point(2, "Bob") + "Boss,2:5001/3\r\n" +
           Point(1, "Ann") + Point(2, "Cid") + "Boss,2:5002/2\r\n" +
           Point(1, "Ann"),
       {}},
      {"nets out of order",
       "Boss,2:5009/1\r\n" + Point(1, "Ann") + "Boss,2:5003/1\r\n" +
           Point(1, "Ann") + Point(2, "Ann") + "Boss,2:5007/4\r\n" +
           "Boss,2:5007/2\r\n" + Point(1, "Bob") + "Boss,2:5001/1\r\n" +
           Point(1, "Bob") + Point(2, "Cid"),
       {}},
      {"CR alone", Nets(6, "\r"), {}},
      {"LF alone", Nets(6, "\n"), {}},
      {"line ends mixed",
       Nets(2, "\r") + "Boss,2:7/1\r" + Point(1, "Ann", "\n") +
           "Boss,2:8/1\r\n" + Point(1, "Ann", "\r") + "\n\r" +
           Point(2, "Bob", "\r\n") + "Boss,2:9/1\n\r\n" +
           Point(1, "Ann", "\r\r") + Nets(2, "\n"),
       {}},
      {"a Boss line past 255 bytes",
       "Boss,2:50/1\r\n" + Point(1, "Ann") + long_boss + "\r\n" +
           Point(1, "Ann") + "Boss,2:50/2\r\n" + Point(1, "Ann") + long_boss +
           "\r\n" + Point(2, "Ann"),
       {}},
      {"Boss lines without ':' or '/'",
       "Boss,2\r\n" + Point(1, "Ann") + "Boss,7/1\r\n" + Point(1, "Ann") +
           "Boss,2:5\r\n" + Point(1, "Ann") + "Boss\r\n" + Point(1, "Ann") +
           "Boss,7/2\r\n" + Point(1, "Ann") + "B\r\n" + Point(1, "Ann"),
       {}},
      {"a byte 26 early",
       "Boss,2:1/1\r\n" + Point(1, "Ann") + "\x1a" + Nets(6, "\r\n"),
       {}},
      {"a byte 26 in the last chunk",
       Nets(6, "\r\n") + "Boss,2:3/1\r\n" + Point(1, "Bob") + "Poi\x1a" +
           Point(2, "Cid"),
       {}},
      {"NOTPOINT names",
       "Boss,2:1/1\r\n" + Point(1, "Ann") + Point(2, "Nobody") +
           "Boss,2:2/1\r\n" + Point(1, "nobody") + Point(2, "Bob") +
           "Boss,2:3/1\r\n" + Point(1, "Bob") + Point(2, "Nobody") +
           Nets(3, "\r\n"),
       {MakeStr<30>("NOBODY")}},
      {"lines before the first Boss line",
       ";A heading\r\n" + Point(1, "Ann") + Point(2, "Ann") + Point(3, "Bob") +
           "Boss,2:9999/1\r\n" + Point(1, "Ann") + "Boss,2:1/1\r\n" +
           Point(1, "Ann") + "Boss,2:9999/2\r\n" + Point(1, "Ann"),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.text);
    EXPECT_GT(ExpectSameEveryWay(c.not_points, 12), 1);
  }
}

TEST_F(ChunkedCountTest, ANetBlockTooBigForTheWalkIsCutInsideIt) {
  // Names met again in later pieces, names that differ only in case or
  // past their 30th byte, NOTPOINT names in any case, nodes of the same net
  // met again, lines before the first Boss line.
  const std::string long_name(30, 'L');
  std::string text = ";\r\n" + Point(1, "Head") + Point(2, "Ann");
  for (int node = 1; node < 40; ++node) {
    text += "Boss,2:5020/" + std::to_string(node) + "\r\n" + Point(1, "Ann") +
            Point(2, Name('S', node)) +
            Point(3, Name(node % 2 ? 's' : 'S', node / 3)) +
            Point(4, long_name + std::to_string(node)) +
            Point(5, node % 3 ? "Nobody" : "NOBODY");
  }
  Open(text);
  EXPECT_GT(ExpectSameEveryWay({MakeStr<30>("NOBODY")}, 12), 1);
}

TEST_F(ChunkedCountTest, APieceOfABlockIsNeverJoinedWithAnotherBlock) {
  // The same names in blocks of other nets, and of the same net after
  // another net: each block counts them again.
  std::string text;
  for (const char* net : {"1", "2", "1", "3", "3:1"}) {
    text += "Boss,2:" + std::string(net) + "/1\r\n";
    for (int point = 1; point <= 12; ++point) {
      text += Point(point, Name('N', static_cast<unsigned>(point)));
    }
  }
  Open(text);
  EXPECT_GT(ExpectSameEveryWay({}, 12), 1);
  EXPECT_EQ(Single().real_points, 60);
}

// A random list of many small blocks: Boss lines of a few nets in any
// order, some without ':' or '/', some past 255 bytes; points of a few
// names, of every keyword; every kind of line end; now and then a byte 26.
std::string SmallBlocks(std::mt19937& random) {
  TestList list = RandomList(random, {.max_nodes = 30,
                                      .max_points = 4,
                                      .node_pool = 40,
                                      .point_pool = 6,
                                      .name_pool = 6,
                                      .sysop_pool = 6,
                                      .status_percent = 30});
  Disturb(random, list,
          {.swapped_nodes = 4,
           .twice_nodes = 2,
           .long_boss_lines = Draw(random, 0, 1),
           .odd_boss_lines = 2,
           .odd_names = 2});
  return ListBytes(list, random,
                   {.ends = LineEnds::kMixed,
                    .unended = Draw(random, 0, 1) == 1,
                    .eof_bytes = Draw(random, 0, 3) / 3,
                    .open_percent = 30});
}

// A random list of a few big blocks: points of many names in any case,
// some past 30 bytes, now and then a byte 26.
std::string BigBlocks(std::mt19937& random) {
  TestList list = RandomList(random, {.max_nodes = 3,
                                      .max_points = 300,
                                      .node_pool = 6,
                                      .point_pool = 400,
                                      .name_pool = 60,
                                      .sysop_pool = 60});
  Disturb(random, list, {.odd_names = 20});
  return ListBytes(list, random,
                   {.ends = LineEnds::kMixed,
                    .eof_bytes = Draw(random, 0, 3) / 3,
                    .open_percent = 50});
}

TEST_F(ChunkedCountTest, RandomListsCountAsTheSinglePass) {
  // Lists of many small blocks, and of a few big ones whose reads may fail
  // past a random byte.
  struct Case {
    const char* what;
    std::string (*list)(std::mt19937&);
    bool reads_fail;
  } cases[] = {
      {"small blocks", SmallBlocks, false},
      {"big blocks", BigBlocks, true},
  };
  const std::vector<Str30> not_points = {MakeStr<30>("Sysop_3")};
  std::mt19937 random(26);
  for (const Case& c : cases) {
    for (int round = 0; round < 300; ++round) {
      const std::string text = c.list(random);
      Open(text);
      const auto good = static_cast<int64_t>(random() % (text.size() * 2));
      if (c.reads_fail && round % 3 == 0) {
        files_.FailReadsAfter("list.pnt", good, EIO);
      }
      const ListCounts single = Single(not_points);
      const ChunkSplit split{1 + static_cast<int>(random() % 20),
                             1 + static_cast<int64_t>(random() % 400)};
      SCOPED_TRACE(testing::Message()
                   << c.what << ", round " << round << ", " << split.pieces
                   << " pieces, walk " << split.walk_bytes << ": " << text);
      const ChunkTotal total = Chunked(split, not_points);
      ASSERT_EQ(total.read_failed, single_failed_);
      if (single_failed_) continue;
      ASSERT_EQ(total.counts.nodes, single.nodes);
      ASSERT_EQ(total.counts.points, single.points);
      ASSERT_EQ(total.counts.real_points, single.real_points);
      ASSERT_FALSE(total.counts.out_of_memory);
    }
  }
}

TEST_F(ChunkedCountTest, RefusedMemoryForTheJoinSaysSo) {
  if (!kAllocationsCanBeRefused) GTEST_SKIP() << "no operator new of ours";
  // One block of 200,000 names in 64 pieces: each piece's set stays under
  // 128 KiB, and the join's sets of a sixteenth of the names are refused.
  std::string text = "Boss,2:5020/1\r\n";
  for (int i = 0; i < 200000; ++i) text += Point(1, Name('S', i));
  Open(text);
  const ChunkSplit split{64, 1 << 10};
  ASSERT_GT(Chunks(split), 1);
  ChunkTotal total;
  {
    RefusedAllocations refused(128 << 10);
    total = Chunked(split);
  }
  EXPECT_TRUE(total.counts.out_of_memory);
  total = Chunked(split);
  EXPECT_FALSE(total.counts.out_of_memory);
  EXPECT_EQ(total.counts.real_points, 200000);
}

TEST_F(ChunkedCountTest, RandomReadFailuresFailAsTheSinglePass) {
  // Reads past a random byte fail: the chunks fail where the single pass
  // does, also where a boundary was being looked for, and not past a byte
  // 26 that ended the list before.
  std::mt19937 random(2626);
  for (int round = 0; round < 300; ++round) {
    const std::string text = SmallBlocks(random);
    Open(text);
    const int64_t good = static_cast<int64_t>(random() % (text.size() + 2));
    files_.FailReadsAfter("list.pnt", good, EIO);
    const ListCounts single = Single();
    const ChunkSplit split{1 + static_cast<int>(random() % 20),
                           1 + static_cast<int64_t>(random() % 400)};
    SCOPED_TRACE(testing::Message()
                 << "round " << round << ", reads past " << good << " fail, "
                 << split.pieces << " pieces, walk " << split.walk_bytes << ": "
                 << text);
    const ChunkTotal total = Chunked(split);
    ASSERT_EQ(total.read_failed, single_failed_);
    if (single_failed_) {
      EXPECT_EQ(total.failure, EIO);
      continue;
    }
    ASSERT_EQ(total.counts.nodes, single.nodes);
    ASSERT_EQ(total.counts.real_points, single.real_points);
  }
}

TEST_F(ChunkedCountTest, AReadFailureInALaterChunkIsTheListsFailure) {
  std::string text;
  for (int net = 1; net <= 30; ++net) {
    text += "Boss,2:" + std::to_string(net) + "/1\r\n" + Point(1, "Ann");
  }
  Open(text);
  files_.FailReadsAfter("list.pnt", static_cast<int64_t>(text.size()) - 100,
                        EIO);
  Single();
  EXPECT_TRUE(single_failed_);
  const ChunkSplit split{6, 1 << 20};
  ASSERT_GT(Chunks(split), 1);
  const ChunkTotal total = Chunked(split);
  EXPECT_TRUE(total.read_failed);
  EXPECT_EQ(total.failure, EIO);
  EXPECT_EQ(io_.pending_error, 0);  // the list's own context is untouched
}

}  // namespace
}  // namespace quill
