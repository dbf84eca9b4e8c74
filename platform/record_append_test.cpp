#include "platform/record_append.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "testing/memory_files.h"
#include "testing/scratch_dir.h"

namespace quill {
namespace {

// Opens `path` of `files` for records and appends `bytes`; the error code.
int32_t Append(FileSystem& files, const std::string& path,
               const std::string& bytes) {
  int handle = -1;
  int32_t code = OpenForRecords(files, path, handle);
  if (code != 0) return code;
  code = AppendRecord(files, handle, bytes);
  files.Close(handle);
  return code;
}

TEST(RecordAppendTest, AppendsAfterCuttingAByte26NearTheEnd) {
  MemoryFiles files;
  struct Case {
    std::string before, after;
  } cases[] = {
      {"", "R\r\n"},
      {"A\r\n", "A\r\nR\r\n"},
      {"A\r\n\x1A", "A\r\nR\r\n"},
      {"A\x1A"
       "B\x1A",
       "AR\r\n"},
      // Among the last 128 bytes it is cut, further back it stays.
      {"A\x1A" + std::string(127, 'x'), "AR\r\n"},
      {"A\x1A" + std::string(128, 'x'),
       "A\x1A" + std::string(128, 'x') + "R\r\n"},
  };
  for (const Case& c : cases) {
    files.Put("stats", c.before);
    EXPECT_EQ(Append(files, "stats", "R\r\n"), 0);
    EXPECT_EQ(files.Get("stats"), c.after);
  }
  // A missing file is not opened for records, only created for one, and
  // never emptied when it appears meanwhile.
  EXPECT_EQ(Append(files, "new", "R\r\n"), ENOENT);
  EXPECT_FALSE(files.Exists("new"));
  for (const char* record : {"R\r\n", "S\r\n"}) {
    int handle = -1;
    bool created = false;
    ASSERT_EQ(CreateForRecords(files, "new", handle, created), 0);
    EXPECT_EQ(created, record[0] == 'R');
    EXPECT_EQ(AppendRecord(files, handle, record), 0);
    files.Close(handle);
  }
  EXPECT_EQ(files.Get("new"), "R\r\nS\r\n");
  EXPECT_EQ(files.OpenHandles(), 0);
}

int g_records_in = 0;
void CountRecordIn() { ++g_records_in; }

TEST(RecordAppendTest,
     SaysWhenTheRecordIsInAndNeverWritesIntoAFileWithoutName) {
  MemoryFiles files;
  files.Put("stats", "A\r\n");
  int handle = -1;
  ASSERT_EQ(OpenForRecords(files, "stats", handle), 0);
  g_records_in = 0;
  EXPECT_EQ(AppendRecord(files, handle, "R\r\n", CountRecordIn), 0);
  EXPECT_EQ(g_records_in, 1);
  // Taken away meanwhile (by the run that created it): nothing is written.
  files.Remove("stats");
  EXPECT_EQ(AppendRecord(files, handle, "S\r\n", CountRecordIn),
            kRecordFileGone);
  EXPECT_EQ(g_records_in, 1);
  files.Close(handle);
  // A full disk: no record in.
  files.Put("stats", "A\r\n");
  files.SetCapacity(5);
  ASSERT_EQ(OpenForRecords(files, "stats", handle), 0);
  EXPECT_NE(AppendRecord(files, handle, "R\r\n", CountRecordIn), 0);
  EXPECT_EQ(g_records_in, 1);
  EXPECT_EQ(files.Get("stats"), "A\r\n");
  files.Close(handle);
}

TEST(RecordAppendTest, AFailedOrShortWriteGivesTheFileBackOnAFullDisk) {
  // A record longer than the bytes a cut can free.
  const std::string record = std::string(200, 'r') + "\r\n";
  const std::string tail = std::string(127, 'x');
  struct Case {
    const char* what;
    std::string before;
    int64_t capacity;  // bytes all files may take
  } cases[] = {
      {"no room at all", "A\r\nB\r\n", 6},
      {"a short write", "A\r\nB\r\n", 10},
      {"a short write after the cut", "A\r\nB\r\n\x1A", 10},
      {"the cut bytes back, filling the disk", "A\x1A" + tail, 129},
      {"the cut bytes back", "A\x1A" + tail, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    files.Put("stats", c.before);
    files.SetCapacity(c.capacity);
    EXPECT_EQ(Append(files, "stats", record), ENOSPC);
    EXPECT_EQ(files.Get("stats"), c.before);
    // Nothing of the failed append is left: with room, the next one is
    // whole, in the place of a byte 26.
    files.SetCapacity(1000);
    EXPECT_EQ(Append(files, "stats", "R\r\n"), 0);
    EXPECT_EQ(files.Get("stats"),
              c.before.substr(0, c.before.find('\x1A')) + "R\r\n");
    EXPECT_EQ(files.OpenHandles(), 0);
  }
}

TEST(RecordAppendTest, AFileOverItsLimitIsNeverShorterBeforeTheRecordIsIn) {
  // A history that ends in a byte 26 with a record after it, larger than
  // what its writes may reach: the record goes over the byte 26 in place,
  // and every way its writing can fail leaves the file byte for byte.
  const std::string earlier = std::string(2720, 'h');
  const std::string after =
      "12/01/00\x01"
      "1\x02"
      "1\r\n";
  const std::string before = earlier + "\x1A" + after;
  const std::string longer = std::string(60, 'r') + "\r\n";
  const std::string shorter = "R\r\n";
  struct Case {
    const char* what;
    const std::string& record;
    int64_t writes_up_to;  // -1: writes never fail
    int64_t capacity;      // -1: no limit
  } cases[] = {
      {"no byte may be written where the record goes", longer, 2048, -1},
      {"the record goes part way over the old bytes", longer, 2730, -1},
      {"the record ends past the old end", longer, 2760, -1},
      {"a full disk past the old end", longer, -1, 2760},
      {"a shorter record, no byte written", shorter, 2720, -1},
      {"a shorter record, cut short", shorter, 2721, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    files.Put("stats", before);
    if (c.writes_up_to >= 0)
      files.FailWritesAfter("stats", c.writes_up_to, EFBIG);
    if (c.capacity >= 0) files.SetCapacity(c.capacity);
    int handle = -1;
    ASSERT_EQ(OpenForRecords(files, "stats", handle), 0);
    bool given_back = false;
    EXPECT_NE(AppendRecord(files, handle, c.record, nullptr, &given_back), 0);
    EXPECT_TRUE(given_back);
    files.Close(handle);
    EXPECT_TRUE(files.Get("stats") == before);
  }
  // With room, a shorter record is cut behind only once it is in.
  MemoryFiles files;
  files.Put("stats", before);
  EXPECT_EQ(Append(files, "stats", shorter), 0);
  EXPECT_TRUE(files.Get("stats") == earlier + shorter);
}

TEST(RecordAppendTest, RecordsAppendedAtOnceAllArriveWhole) {
  // Threads that append at the same moment, the first of them in the place
  // of a byte 26 that each finds at first: the lock keeps every record.
  constexpr int kThreads = 4;
  // The record of thread `t`: "R", its digit, CR LF.
  auto record = [](int t) {
    std::string bytes = "R0\r\n";
    bytes[1] = static_cast<char>('0' + t);
    return bytes;
  };
  for (int round = 0; round < 200; ++round) {
    MemoryFiles files;
    files.Put("stats", "H\r\n\x1A");
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&files, &ready, &record, t] {
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();
        EXPECT_EQ(Append(files, "stats", record(t)), 0);
      });
    }
    for (std::thread& thread : threads) thread.join();
    const std::string stats = files.Get("stats");
    EXPECT_EQ(stats.substr(0, 3), "H\r\n") << round;
    EXPECT_EQ(stats.size(), 3u + 4u * kThreads) << round;
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_NE(stats.find(record(t)), std::string::npos) << round;
    }
  }
}

TEST(RecordAppendTest, RefusesWhatCannotTakeARecord) {
  ScratchDir dir;
  std::string read_only = dir.Write("ro", "A\r\n");
  ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
  std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int fd = -1;
  EXPECT_EQ(OpenForRecords(SystemFiles(), read_only, fd), EACCES);
  EXPECT_EQ(OpenForRecords(SystemFiles(), dir.path, fd), EISDIR);
  EXPECT_EQ(OpenForRecords(SystemFiles(), fifo, fd),
            ENXIO);  // no reader: never a wait
  EXPECT_EQ(OpenForRecords(SystemFiles(), dir.File("no/such"), fd), ENOENT);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(dir.Read("ro"), "A\r\n");
}

TEST(RecordAppendTest, AFailedAppendLeavesTheFileAsItWas) {
  ScratchDir dir;
  // A byte 26 that the record would have taken the place of comes back too.
  const std::string before = "A\r\nB\r\n\x1A";
  std::string path = dir.Write("stats", before);
  // In a child whose files may not grow past 10 bytes, so that the write
  // falls short.
  pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{10, 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(Append(SystemFiles(), path, "12345678901234567890\r\n") == 0 ? 0
                                                                         : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(dir.Read("stats"), before);
  // A device that is full: the write fails, nothing to give back.
  int fd = -1;
  ASSERT_EQ(OpenForRecords(SystemFiles(), "/dev/full", fd), 0);
  EXPECT_EQ(AppendRecord(SystemFiles(), fd, "R\r\n"), ENOSPC);
  ::close(fd);
}

}  // namespace
}  // namespace quill
