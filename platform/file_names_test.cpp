#include "platform/file_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "testing/memory_files.h"
#include "testing/scratch_dir.h"

namespace quill {
namespace {

// The files every test resolves names among, below a directory.
const struct {
  const char* name;
  const char* bytes;
} kTree[] = {
    {"Lists/Week/Net5020.pnt", "a"},
    {"Lists/Week/net5020.PNT", "b"},
    {"Lists/old.pnt", "c"},
    {"quill.cfg", "d"},
};

// The directory of the tree in memory; the tree stands in the current
// directory of the files in memory too.
const std::string kMemoryDir = "/home/keeper";

// The tree in a directory on disk, and in memory.
class FileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.File("Lists/Week"));
    for (const auto& file : kTree) {
      dir_.Write(file.name, file.bytes);
      files_.Put(kMemoryDir + "/" + file.name, file.bytes);
      files_.Put(file.name, file.bytes);
    }
  }
  ScratchDir dir_;
  MemoryFiles files_;
};

// Resolves names below the tree in `d` of `files`.
void ExpectResolutions(FileSystem& files, const std::string& d) {
  struct Case {
    std::string name, want;
  } cases[] = {
      // Exists as written.
      {d + "/Lists/old.pnt", d + "/Lists/old.pnt"},
      {d + "/Lists/Week/net5020.PNT", d + "/Lists/Week/net5020.PNT"},
      // Upper-cased by the configuration.
      {d + "/LISTS/OLD.PNT", d + "/Lists/old.pnt"},
      // Backslashes separate directories.
      {d + "\\LISTS\\OLD.PNT", d + "/Lists/old.pnt"},
      {d + "/lists\\week/NET5020.PNT", d + "/Lists/Week/Net5020.pnt"},
      // Several case variants: the first in byte order ("N" < "n").
      {d + "/LISTS/WEEK/NET5020.PNT", d + "/Lists/Week/Net5020.pnt"},
      // A new file keeps its last component as written, in the resolved
      // directory.
      {d + "/LISTS/WEEK/REPORT.TXT", d + "/Lists/Week/REPORT.TXT"},
      // A missing directory: the rest stays as written.
      {d + "/NOPE/WEEK/X", d + "/NOPE/WEEK/X"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePath(files, c.name), c.want) << c.name;
  }
}

TEST_F(FileNamesTest, Resolution) {
  ExpectResolutions(SystemFiles(), dir_.path);
  ExpectResolutions(files_, kMemoryDir);
}

// Resolves names of the tree in the current directory of `files`.
void ExpectRelativeResolutions(FileSystem& files) {
  EXPECT_EQ(ResolvePath(files, "QUILL.CFG"), "quill.cfg");
  EXPECT_EQ(ResolvePath(files, "LISTS\\OLD.PNT"), "Lists/old.pnt");
  EXPECT_EQ(ResolvePath(files, "./LISTS/OLD.PNT"), "./Lists/old.pnt");
}

TEST_F(FileNamesTest, RelativeNamesResolveFromTheCurrentDirectory) {
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path);
  ExpectRelativeResolutions(SystemFiles());
  std::filesystem::current_path(before);
  ExpectRelativeResolutions(files_);
}

// Names notes give the files of the tree in `d` of `files`: the path on
// disk where an entry is found, the name as given where none is.
void ExpectNoteNames(FileSystem& files, const std::string& d) {
  struct Case {
    std::string name, want;
  } cases[] = {
      {d + "/LISTS/OLD.PNT", d + "/Lists/old.pnt"},
      {d + "\\LISTS\\OLD.PNT", d + "/Lists/old.pnt"},
      {d + "/Lists/old.pnt", d + "/Lists/old.pnt"},
      {d + "/LISTS", d + "/Lists"},
      // No such file, no such directory: the name as given.
      {d + "/LISTS/WEEK/REPORT.TXT", d + "/LISTS/WEEK/REPORT.TXT"},
      {d + "/NOPE/OLD.PNT", d + "/NOPE/OLD.PNT"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NoteNameOf(files, c.name), c.want) << c.name;
  }
}

TEST_F(FileNamesTest, NoteNames) {
  ExpectNoteNames(SystemFiles(), dir_.path);
  ExpectNoteNames(files_, kMemoryDir);
  // A symbolic link to no file is found too.
  ASSERT_EQ(symlink("gone", dir_.File("stats.dat").c_str()), 0);
  EXPECT_EQ(NoteNameOf(SystemFiles(), dir_.path + "/STATS.DAT"),
            dir_.path + "/stats.dat");
}

// Probes the tree in `d` of `files`, where `read_only` lacks the
// owner-write bit.
void ExpectProbes(FileSystem& files, const std::string& d,
                  const std::string& read_only) {
  EXPECT_EQ(ProbeReadWrite(files, d + "/QUILL.CFG"), 0);
  EXPECT_NE(ProbeReadWrite(files, read_only), 0);  // refused also for root
  EXPECT_NE(ProbeReadWrite(files, d), 0);
  EXPECT_NE(ProbeReadWrite(files, d + "/missing"), 0);
  EXPECT_NE(ProbeReadWrite(files, ""), 0);
}

TEST_F(FileNamesTest, ProbeReadWrite) {
  std::string ro = dir_.Write("ro.cfg", "x");
  ::chmod(ro.c_str(), 0444);
  ExpectProbes(SystemFiles(), dir_.path, ro);
  files_.Put(kMemoryDir + "/ro.cfg", "x");
  files_.SetWritable(kMemoryDir + "/ro.cfg", false);
  ExpectProbes(files_, kMemoryDir, kMemoryDir + "/ro.cfg");
  EXPECT_EQ(files_.OpenHandles(), 0);  // the probe closes what it opens
}

TEST_F(FileNamesTest, ProbingAFifoLeavesItsWriterWaitingAndItsBytesWhole) {
  const std::string fifo = dir_.File("config.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::atomic<bool> opened{false};
  std::thread writer([&] {
    // A write after the readers have gone fails instead of ending the test.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    int fd = ::open(fifo.c_str(), O_WRONLY);
    opened = true;
    if (fd >= 0) {
      ssize_t ignored = ::write(fd, "LINE\r\n", 6);
      (void)ignored;
      ::close(fd);
    }
  });
  // The writer waits in its open by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ProbeReadWrite(SystemFiles(), fifo), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(opened);  // the probe was no reader
  // Had the probe let the writer go, its bytes would be gone: wait a little
  // only, never for ever.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  pollfd ready{reader, POLLIN, 0};
  ::poll(&ready, 1, 2000);
  char bytes[16];
  ssize_t n = ::read(reader, bytes, sizeof bytes);
  ::close(reader);
  writer.join();
  EXPECT_EQ(std::string(bytes, n > 0 ? static_cast<size_t>(n) : 0), "LINE\r\n");
}

}  // namespace
}  // namespace quill
