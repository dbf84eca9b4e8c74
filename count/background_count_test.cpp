#include "count/background_count.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/memory_files.h"
#include "platform/test_one_processor.h"
#include "platform/test_scratch_dir.h"
#include "platform/worker.h"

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
    IoContext io;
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

TEST_F(BackgroundCountTest, CountsAsThisThreadWouldWhileTheListIsRead) {
  if (UsableCores() < 2) GTEST_SKIP() << "one processor: no thread is started";
  const std::string text = ListText(40, 300);
  const std::vector<Str30> not_points = {MakeStr<30>("NOBODY")};
  OpenList(text);
  Str255 line;
  ReadLine(list_, line);
  BackgroundCount count;
  ASSERT_TRUE(StartBackgroundCount(count, list_, not_points));
  // The comparison reads on where it stood, untouched by the thread.
  ReadLine(list_, line);
  EXPECT_EQ(line.view(), "Boss,2:5001/1");
  int lines = 2;
  while (!AtEndOfFile(list_)) {
    ReadLine(list_, line);
    ++lines;
  }
  EXPECT_EQ(lines, 1 + 40 * 302);
  const CountJob& job = FinishBackgroundCount(count);
  const ListCounts here = CountedHere(text, not_points);
  EXPECT_EQ(job.counts.nodes, 40);
  EXPECT_EQ(job.counts.points, 40 * 300);
  EXPECT_EQ(job.counts.real_points, here.real_points);
  EXPECT_FALSE(job.list.read_failed);
  EXPECT_EQ(io_.pending_error, 0);
}

TEST_F(BackgroundCountTest, TheThreadKeepsNothingOfTheCaller) {
  if (UsableCores() < 2) GTEST_SKIP() << "one processor: no thread is started";
  const std::string text = ListText(30, 200);
  auto not_points = std::make_unique<std::vector<Str30>>();
  not_points->push_back(MakeStr<30>("NOBODY"));
  OpenList(text);
  BackgroundCount count;
  ASSERT_TRUE(StartBackgroundCount(count, list_, *not_points));
  // The caller's list closed and another file with other lines opened in
  // its place, its NOTPOINT names gone and an error left pending: the count
  // is still the list's, by the names it was given.
  const std::vector<Str30> given = *not_points;
  not_points.reset();
  CloseTextFile(list_);
  OpenList("Boss,2:1/1\r\n", "other.pnt");
  io_.pending_error = 5;
  const CountJob& job = FinishBackgroundCount(count);
  io_.pending_error = 0;
  const ListCounts here = CountedHere(text, given);
  EXPECT_EQ(job.counts.nodes, 30);
  EXPECT_EQ(job.counts.points, 30 * 200);
  EXPECT_EQ(job.counts.real_points, here.real_points);
}

TEST_F(BackgroundCountTest, NoThreadForAFifoBytesInMemoryOrOneProcessor) {
  {
    ScratchDir dir;
    IoContext system_io;
    TextFile fifo_list{system_io};
    const std::string fifo = dir.File("list.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    OpenForReading(fifo_list, fifo);
    ASSERT_EQ(fifo_list.state, FileState::kReading);
    BackgroundCount count;
    EXPECT_FALSE(StartBackgroundCount(count, fifo_list, {}));
    EXPECT_EQ(RunningWorkers(), 0);
    CloseTextFile(fifo_list);
    ::close(writer);
  }

  // Bytes read from memory have no handle to read again.
  const std::string text = ListText(2, 2);
  OpenForReadingBytes(list_, text, "list.pnt");
  BackgroundCount count;
  EXPECT_FALSE(StartBackgroundCount(count, list_, {}));
  EXPECT_EQ(RunningWorkers(), 0);
  CloseTextFile(list_);

  OpenList(ListText(2, 2));
  {
    OneProcessor one;
    ASSERT_TRUE(one.held);
    EXPECT_FALSE(StartBackgroundCount(count, list_, {}));
  }
  EXPECT_EQ(RunningWorkers(), 0);
}

TEST_F(BackgroundCountTest, AStopEndsTheThreadBeforeItReturns) {
  if (UsableCores() < 2) GTEST_SKIP() << "one processor: no thread is started";
  OpenList(ListText(100, 2000));  // 200,000 points, 14 MB
  int cut_short = 0;              // rounds stopped before the list's end
  for (int round = 0; round < 5; ++round) {
    BackgroundCount count;
    ASSERT_TRUE(StartBackgroundCount(count, list_, {}));
    auto start = std::chrono::steady_clock::now();
    StopBackgroundCount(count);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(2));
    EXPECT_EQ(RunningWorkers(), 0);
    if (count.job->counts.points < 200000) ++cut_short;
    StopBackgroundCount(count);  // a second stop does nothing
  }
  EXPECT_GT(cut_short, 0);
  {
    // Destroying a running count stops it too.
    BackgroundCount count;
    ASSERT_TRUE(StartBackgroundCount(count, list_, {}));
    EXPECT_EQ(RunningWorkers(), 1);
  }
  EXPECT_EQ(RunningWorkers(), 0);
}

TEST_F(BackgroundCountTest, AReadFailureIsTheJobsOwn) {
  if (UsableCores() < 2) GTEST_SKIP() << "one processor: no thread is started";
  // Every read of the list fails, from its first byte on.
  OpenList(ListText(2, 2));
  files_.FailReadsAfter("list.pnt", 0, EIO);
  BackgroundCount count;
  ASSERT_TRUE(StartBackgroundCount(count, list_, {}));
  const CountJob& job = FinishBackgroundCount(count);
  EXPECT_TRUE(job.list.read_failed);
  EXPECT_EQ(job.list.failure, EIO);
  EXPECT_EQ(job.counts.nodes, 0);
  EXPECT_NE(job.io.pending_error, 0);  // pending in the thread's context
  // The caller's pending error is its own.
  EXPECT_EQ(io_.pending_error, 0);
}

}  // namespace
}  // namespace quill
