#include "count/background_count.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/worker.h"
#include "testing/memory_files.h"
#include "testing/one_processor.h"
#include "testing/scratch_dir.h"
#include "testing/threads.h"

namespace quill {
namespace {

// A list of `nets` nets of `points` points each; the sysop names repeat
// every third point, and every seventh is "Nobody".
std::string ListText(int nets, int points) {
  std::string text = ";A list\r\n";
  for (int net = 1; net <= nets; ++net) {
    text += "Boss,2:" + std::to_string(5000 + net) + "/1\r\n";
    for (int p = 1; p <= points; ++p) {
      std::string name =
          p % 7 == 0 ? "Nobody" : "Sysop_" + std::to_string(p / 3);
      text += "Point," + std::to_string(p) + ",Station,Town," + name +
              ",-Unpublished-,9600,XA\r\n";
    }
    text += ";\r\n";
  }
  return text;
}

class BackgroundCountTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (list_.state != FileState::kClosed) CloseTextFile(list_);
  }

  // Opens `name`, holding `text`, as the caller's list.
  void OpenList(const std::string& text, const char* name = "list.pnt") {
    files_.Put(name, text);
    OpenForReading(list_, name);
    ASSERT_EQ(list_.state, FileState::kReading);
  }

  // The counts of the list's text counted on this thread.
  static ListCounts CountedHere(const std::string& text,
                                const std::vector<Str30>& not_points) {
    IoContext io{SystemFiles()};
    TextFile file{io};
    OpenForReadingBytes(file, text, "here.pnt");
    SeenNames seen;
    ListCounts counts = CountPointlist(file, not_points, seen);
    CloseTextFile(file);
    return counts;
  }

  MemoryFiles files_;
  IoContext io_{files_};  // the caller's context, as the run's
  TextFile list_{io_};
};

// Lists of a few hundred kB are cut into chunks of 20 kB or more.
constexpr CountPoolShape kSmallChunks{3, 20000};

TEST_F(BackgroundCountTest, CountsAsThisThreadWouldWhileTheListsAreRead) {
  if (UsableCores() < 2) GTEST_SKIP() << "one processor: no thread is started";
  const std::string text = ListText(40, 300);
  const std::string other_text = ListText(3, 20);
  const std::vector<Str30> not_points = {MakeStr<30>("NOBODY")};
  OpenList(text);
  IoContext other_io{files_};
  TextFile other{other_io};
  files_.Put("other.pnt", other_text);
  OpenForReading(other, "other.pnt");
  Str255 line;
  ReadLine(list_, line);
  BackgroundCount count;
  const TextFile* const lists[] = {&list_, &other};
  ASSERT_TRUE(StartBackgroundCount(count, lists, not_points, kSmallChunks));
  EXPECT_TRUE(CountsList(count, 0));
  EXPECT_TRUE(CountsList(count, 1));
  EXPECT_LE(count.threads.size(), 3u);
  EXPECT_LE(static_cast<int>(count.threads.size()),
            CountThreadsFor(UsableCores(), kMaxCountThreads));
  // The comparison reads on where it stood, untouched by the threads.
  ReadLine(list_, line);
  EXPECT_EQ(line.view(), "Boss,2:5001/1");
  int lines = 2;
  while (!AtEndOfFile(list_)) {
    ReadLine(list_, line);
    ++lines;
  }
  EXPECT_EQ(lines, 1 + 40 * 302);
  const CountJob& job = FinishBackgroundCount(count, 0);
  // Cut in chunks where two threads or more can be had.
  EXPECT_EQ(job.split.pieces > 1,
            CountThreadsFor(UsableCores(), kMaxCountThreads) > 1);
  const ListCounts here = CountedHere(text, not_points);
  EXPECT_EQ(job.counts.nodes, 40);
  EXPECT_EQ(job.counts.points, 40 * 300);
  EXPECT_EQ(job.counts.real_points, here.real_points);
  EXPECT_FALSE(job.list.read_failed);
  const CountJob& other_job = FinishBackgroundCount(count, 1);
  EXPECT_EQ(other_job.split.pieces, 1);  // smaller than a chunk
  EXPECT_EQ(other_job.counts.real_points,
            CountedHere(other_text, not_points).real_points);
  EXPECT_EQ(io_.pending_error, 0);
  CloseTextFile(other);
}

TEST_F(BackgroundCountTest, NoMoreThreadsThanChunks) {
  if (UsableCores() < 2) GTEST_SKIP() << "one processor: no thread is started";
  OpenList(ListText(2, 2));
  BackgroundCount count;
  const TextFile* const lists[] = {&list_, &list_};
  ASSERT_TRUE(StartBackgroundCount(count, lists, {}));
  EXPECT_EQ(static_cast<int>(count.threads.size()),
            std::min(2, CountThreadsFor(UsableCores(), kMaxCountThreads)));
  EXPECT_EQ(FinishBackgroundCount(count, 1).counts.nodes, 2);
  EXPECT_EQ(FinishBackgroundCount(count, 0).counts.points, 4);
}

TEST_F(BackgroundCountTest, TheThreadsKeepNothingOfTheCaller) {
  if (UsableCores() < 2) GTEST_SKIP() << "one processor: no thread is started";
  const std::string text = ListText(30, 200);
  auto not_points = std::make_unique<std::vector<Str30>>();
  not_points->push_back(MakeStr<30>("NOBODY"));
  OpenList(text);
  BackgroundCount count;
  const TextFile* const lists[] = {&list_};
  ASSERT_TRUE(StartBackgroundCount(count, lists, *not_points, kSmallChunks));
  // The caller's list closed and another file with other lines opened in
  // its place, its NOTPOINT names gone and an error left pending: the count
  // is still the list's, by the names it was given.
  const std::vector<Str30> given = *not_points;
  not_points.reset();
  CloseTextFile(list_);
  OpenList("Boss,2:1/1\r\n", "other.pnt");
  io_.pending_error = 5;
  const CountJob& job = FinishBackgroundCount(count, 0);
  io_.pending_error = 0;
  const ListCounts here = CountedHere(text, given);
  EXPECT_EQ(job.counts.nodes, 30);
  EXPECT_EQ(job.counts.points, 30 * 200);
  EXPECT_EQ(job.counts.real_points, here.real_points);
}

TEST_F(BackgroundCountTest, NoThreadForAFifoBytesInMemoryOrOneProcessor) {
  const int threads = ThreadsAtRest();
  {
    ScratchDir dir;
    IoContext system_io{SystemFiles()};
    TextFile fifo_list{system_io};
    const std::string fifo = dir.File("list.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    OpenForReading(fifo_list, fifo);
    ASSERT_EQ(fifo_list.state, FileState::kReading);
    BackgroundCount count;
    const TextFile* const fifo_only[] = {&fifo_list};
    EXPECT_FALSE(StartBackgroundCount(count, fifo_only, {}));
    EXPECT_EQ(ProcessThreads(), threads);
    if (UsableCores() >= 2) {
      // Beside a regular list, only that one is counted.
      const std::string plain = dir.Write("list.pnt", ListText(2, 2));
      TextFile plain_list{system_io};
      OpenForReading(plain_list, plain);
      const TextFile* const both[] = {&fifo_list, &plain_list};
      ASSERT_TRUE(StartBackgroundCount(count, both, {}));
      EXPECT_FALSE(CountsList(count, 0));
      EXPECT_TRUE(CountsList(count, 1));
      EXPECT_EQ(FinishBackgroundCount(count, 1).counts.points, 4);
      CloseTextFile(plain_list);
    }
    CloseTextFile(fifo_list);
    ::close(writer);
  }
  EXPECT_TRUE(ThreadsBackTo(threads));

  // Bytes read from memory have no handle to read again.
  const std::string text = ListText(2, 2);
  OpenForReadingBytes(list_, text, "list.pnt");
  BackgroundCount count;
  const TextFile* const lists[] = {&list_};
  EXPECT_FALSE(StartBackgroundCount(count, lists, {}));
  EXPECT_EQ(ProcessThreads(), threads);
  CloseTextFile(list_);

  OpenList(ListText(2, 2));
  {
    OneProcessor one;
    ASSERT_TRUE(one.held);
    EXPECT_FALSE(StartBackgroundCount(count, lists, {}));
  }
  EXPECT_EQ(ProcessThreads(), threads);
}

TEST_F(BackgroundCountTest, AStopEndsTheThreadsBeforeItReturns) {
  if (UsableCores() < 2) GTEST_SKIP() << "one processor: no thread is started";
  OpenList(ListText(100, 2000));  // 200,000 points, 14 MB
  const int threads = ThreadsAtRest();
  const TextFile* const lists[] = {&list_, &list_};
  int cut_short = 0;  // rounds stopped before the list's end
  for (int round = 0; round < 5; ++round) {
    auto count = std::make_unique<BackgroundCount>();
    ASSERT_TRUE(StartBackgroundCount(*count, lists, {}));
    CountWork* work = count->work.get();
    auto start = std::chrono::steady_clock::now();
    // Asks the threads to stop and waits for them.
    std::vector<std::jthread> stopped = std::move(count->threads);
    for (std::jthread& thread : stopped) thread.request_stop();
    stopped.clear();
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(2));
    EXPECT_TRUE(ThreadsBackTo(threads));
    int64_t points = 0;
    for (const ChunkResult& chunk : work->jobs[0]->chunks) {
      points += chunk.counts.points;
    }
    if (points < 200000) ++cut_short;
  }
  EXPECT_GT(cut_short, 0);
  {
    // Destroying a running count stops it too.
    BackgroundCount count;
    ASSERT_TRUE(StartBackgroundCount(count, lists, {}));
  }
  EXPECT_TRUE(ThreadsBackTo(threads));
}

TEST_F(BackgroundCountTest, AReadFailureIsTheJobsOwnUnlessAByte26CameFirst) {
  if (UsableCores() < 2) GTEST_SKIP() << "one processor: no thread is started";
  const std::string text = ListText(40, 100);
  // Every read of the list past its first 200 kB fails, in a later chunk.
  OpenList(text);
  files_.FailReadsAfter("list.pnt", 200000, EIO);
  {
    BackgroundCount count;
    const TextFile* const lists[] = {&list_};
    ASSERT_TRUE(StartBackgroundCount(count, lists, {}, kSmallChunks));
    const CountJob& job = FinishBackgroundCount(count, 0);
    EXPECT_EQ(job.split.pieces > 1,
              CountThreadsFor(UsableCores(), kMaxCountThreads) > 1);
    EXPECT_TRUE(job.list.read_failed);
    EXPECT_EQ(job.list.failure, EIO);
    // The caller's pending error is its own.
    EXPECT_EQ(io_.pending_error, 0);
  }
  // A byte 26 in the first chunk ends the list before the failing bytes.
  std::string ended = text;
  ended[1000] = kEndOfFileByte;
  CloseTextFile(list_);
  OpenList(ended);
  files_.FailReadsAfter("list.pnt", 200000, EIO);
  BackgroundCount count;
  const TextFile* const lists[] = {&list_};
  ASSERT_TRUE(StartBackgroundCount(count, lists, {}, kSmallChunks));
  const CountJob& job = FinishBackgroundCount(count, 0);
  EXPECT_FALSE(job.list.read_failed);
  EXPECT_EQ(job.counts.nodes, 1);
  EXPECT_EQ(job.counts.nodes, CountedHere(ended, {}).nodes);
  EXPECT_EQ(job.counts.points, CountedHere(ended, {}).points);
}

TEST(CountThreadsForTest, NoneOnOneProcessorTwoAtLeastOnTwoAndTheCapAbove) {
  struct Case {
    int cores;
    int max_threads;
    int threads;
  };
  const Case cases[] = {{0, 6, 0}, {1, 6, 0}, {2, 6, 2},  {3, 6, 2},
                        {4, 6, 3}, {7, 6, 6}, {15, 6, 6}, {2, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(CountThreadsFor(c.cores, c.max_threads), c.threads)
        << c.cores << " processors, at most " << c.max_threads;
  }
}

}  // namespace
}  // namespace quill
