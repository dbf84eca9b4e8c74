#include "report/background_count.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/one_processor.h"
#include "platform/scratch_dir.h"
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
  void SetUp() override { list_ = std::make_unique<TextFile>(io_); }
  void TearDown() override {
    if (list_->state != FileState::kClosed) CloseTextFile(*list_);
  }

  // Opens `name` of the scratch directory, written with `text`.
  void OpenList(const std::string& text) {
    OpenForReading(*list_, dir_.Write("list.pnt", text));
    ASSERT_EQ(list_->state, FileState::kReading);
  }

  // The counts of the list's text counted on this thread.
  ListCounts CountedHere(const std::string& text,
                         const std::vector<Str30>& not_points) {
    auto file = std::make_unique<TextFile>(io_);
    OpenForReading(*file, dir_.Write("here.pnt", text));
    auto seen = std::make_unique<SeenNames>();
    ListCounts counts = CountPointlist(*file, not_points, *seen);
    CloseTextFile(*file);
    return counts;
  }

  ScratchDir dir_;
  IoContext io_;  // the caller's context, as the run's
  std::unique_ptr<TextFile> list_;
};

TEST_F(BackgroundCountTest, CountsAsThisThreadWouldWhileTheListIsRead) {
  if (UsableCores() < 2) GTEST_SKIP() << "one processor: no thread is started";
  const std::string text = ListText(40, 300);
  const std::vector<Str30> not_points = {MakeStr<30>("NOBODY")};
  OpenList(text);
  Str255 line;
  ReadLine(*list_, line);
  BackgroundCount count;
  ASSERT_TRUE(StartBackgroundCount(count, *list_, not_points));
  // The comparison reads on where it stood, untouched by the thread.
  ReadLine(*list_, line);
  EXPECT_EQ(line.view(), "Boss,2:5001/1");
  int lines = 2;
  while (!AtEndOfFile(*list_)) {
    ReadLine(*list_, line);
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
  ASSERT_TRUE(StartBackgroundCount(count, *list_, *not_points));
  // The caller's list closed, its descriptor's number taken by another file
  // with other lines, its NOTPOINT names gone and an error left pending: the
  // count is still the list's, by the names it was given.
  const std::vector<Str30> given = *not_points;
  not_points.reset();
  CloseTextFile(*list_);
  OpenForReading(*list_, dir_.Write("other.pnt", "Boss,2:1/1\r\n"));
  io_.pending_error = 5;
  const CountJob& job = FinishBackgroundCount(count);
  io_.pending_error = 0;
  const ListCounts here = CountedHere(text, given);
  EXPECT_EQ(job.counts.nodes, 30);
  EXPECT_EQ(job.counts.points, 30 * 200);
  EXPECT_EQ(job.counts.real_points, here.real_points);
}

TEST_F(BackgroundCountTest, NoThreadForAFifoOrForOneProcessor) {
  const std::string fifo = dir_.File("list.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  OpenForReading(*list_, fifo);
  ASSERT_EQ(list_->state, FileState::kReading);
  BackgroundCount count;
  EXPECT_FALSE(StartBackgroundCount(count, *list_, {}));
  EXPECT_EQ(RunningWorkers(), 0);
  CloseTextFile(*list_);
  ::close(writer);

  OpenList(ListText(2, 2));
  {
    OneProcessor one;
    ASSERT_TRUE(one.held);
    EXPECT_FALSE(StartBackgroundCount(count, *list_, {}));
  }
  EXPECT_EQ(RunningWorkers(), 0);
}

TEST_F(BackgroundCountTest, AStopEndsTheThreadBeforeItReturns) {
  if (UsableCores() < 2) GTEST_SKIP() << "one processor: no thread is started";
  OpenList(ListText(100, 2000));  // 200,000 points, 14 MB
  int cut_short = 0;              // rounds stopped before the list's end
  for (int round = 0; round < 5; ++round) {
    BackgroundCount count;
    ASSERT_TRUE(StartBackgroundCount(count, *list_, {}));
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
    ASSERT_TRUE(StartBackgroundCount(count, *list_, {}));
    EXPECT_EQ(RunningWorkers(), 1);
  }
  EXPECT_EQ(RunningWorkers(), 0);
}

TEST_F(BackgroundCountTest, AReadFailureIsTheJobsOwn) {
  if (UsableCores() < 2) GTEST_SKIP() << "one processor: no thread is started";
  // Reading a process's memory from offset 0 fails: nothing is mapped there.
  OpenForReading(*list_, "/proc/self/mem");
  if (list_->state != FileState::kReading) {
    GTEST_SKIP() << "no /proc/self/mem";
  }
  BackgroundCount count;
  ASSERT_TRUE(StartBackgroundCount(count, *list_, {}));
  const CountJob& job = FinishBackgroundCount(count);
  EXPECT_TRUE(job.list.read_failed);
  EXPECT_NE(job.list.failure, 0);
  EXPECT_EQ(job.counts.nodes, 0);
  EXPECT_NE(job.io.pending_error, 0);  // pending in the thread's context
  // The caller's pending error is its own.
  EXPECT_EQ(io_.pending_error, 0);
}

}  // namespace
}  // namespace quill
