// Test support: the quill program (named by QUILL_BINARY) started as a
// process in a directory of its own, with its standard handles and limits
// chosen by the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/example_record.h"

namespace quill {

// Two small lists for whole runs: point 2 of node 2:5020/1 is new.
inline constexpr char kOldList[] =
    "Boss,2:5020/1\r\nPoint,1,A,T,Sa,1,1\r\n;\r\n";
inline constexpr char kNewList[] =
    "Boss,2:5020/1\r\nPoint,1,A,T,Sa,1,1\r\nPoint,2,B,T,Sb,1,1\r\n;\r\n";

// What follows the date in the record of a run of kOldList against
// kNewList: nodes 1/1, points 1/2, none deleted, one new, real points 1/2,
// none changed.
inline const std::string kListsRecordAfterDate =
    "\x01"
    "1\x02"
    "1\x03"
    "1\x04"
    "2\x05"
    "0\x06"
    "1\x07"
    "1\x08"
    "2\x0b"
    "0\r\n";

// A record of an earlier run, as a statistics file holds it.
inline const std::string kExampleRecord =
    std::string(kExampleRecordLine) + "\r\n";

// How a quill process is started.
struct QuillLaunch {
  std::string dir;                // its working directory
  std::vector<std::string> args;  // the arguments after the program name
  int in_fd = -1;                 // standard input; -1: /dev/null
  int out_fd = -1;                // standard output; -1: /dev/null
  int err_fd = -1;                // standard error; -1: /dev/null
  bool close_out = false;         // start with standard output closed
  long file_size_limit = -1;      // RLIMIT_FSIZE in bytes; -1: none
  long address_space_limit = -1;  // RLIMIT_AS in bytes (ulimit -v); -1: none
  long open_files_limit = -1;     // RLIMIT_NOFILE (ulimit -n); -1: none
  bool to_interrupt = false;      // the run is to be ended by a signal
};

// A launch in `dir` with every standard handle on /dev/null.
inline QuillLaunch InDir(const std::string& dir) {
  QuillLaunch launch;
  launch.dir = dir;
  return launch;
}

// Starts quill as `launch` says; its process id, or -1.
inline pid_t StartQuill(const QuillLaunch& launch) {
  const char* binary = std::getenv("QUILL_BINARY");
  if (binary == nullptr) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    int null_fd = ::open("/dev/null", O_RDWR);
    if (::chdir(launch.dir.c_str()) != 0 || null_fd < 0) ::_exit(127);
    ::dup2(launch.in_fd >= 0 ? launch.in_fd : null_fd, 0);
    ::dup2(launch.out_fd >= 0 ? launch.out_fd : null_fd, 1);
    ::dup2(launch.err_fd >= 0 ? launch.err_fd : null_fd, 2);
    if (launch.close_out) ::close(1);
    const struct {
      int resource;
      long value;
    } limits[] = {{RLIMIT_FSIZE, launch.file_size_limit},
                  {RLIMIT_AS, launch.address_space_limit},
                  {RLIMIT_NOFILE, launch.open_files_limit}};
    for (const auto& l : limits) {
      if (l.value < 0) continue;
      rlimit limit{};
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(l.value);
      ::setrlimit(l.resource, &limit);
    }
    ::setenv("LC_ALL", "C", 1);
    ::setenv("TZ", "UTC", 1);
    if (launch.to_interrupt) {
      // The failure report ends the process on the spot, and the threads
      // that count the lists end with it, never joined: under
      // ThreadSanitizer that is no leak to report.
      const char* options = std::getenv("TSAN_OPTIONS");
      std::string more = options ? std::string(options) + ":" : std::string();
      ::setenv("TSAN_OPTIONS", (more + "report_thread_leaks=0").c_str(), 1);
    }
    std::vector<char*> argv{const_cast<char*>(binary)};
    for (const std::string& arg : launch.args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(binary, argv.data());
    ::_exit(127);
  }
  return pid;
}

// Waits for `pid`; its exit code, or -1 when it did not exit by itself.
inline int ExitCode(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs quill to its end as `launch` says; its exit code, or -1.
inline int RunQuillProcess(const QuillLaunch& launch) {
  pid_t pid = StartQuill(launch);
  return pid < 0 ? -1 : ExitCode(pid);
}

// Reads from `fd` until `text` has come or the output ends; gives all read.
inline std::string ReadUntil(int fd, const std::string& text) {
  std::string out;
  char block[512];
  while (out.find(text) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) break;  // never wait for ever
    ssize_t n = ::read(fd, block, sizeof block);
    if (n <= 0) break;
    out.append(block, static_cast<size_t>(n));
  }
  return out;
}

// Runs quill in `dir` and sends it `signal` once the console shows
// " Please, wait... "; gives the whole console and sets `exit_code`.
inline std::string InterruptQuill(const std::string& dir, int signal,
                                  int& exit_code) {
  exit_code = -1;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return "<no pipe>";
  QuillLaunch launch = InDir(dir);
  launch.out_fd = out[1];
  launch.to_interrupt = true;
  pid_t pid = StartQuill(launch);
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return "<not started>";
  }
  std::string console = ReadUntil(out[0], " Please, wait... ");
  ::kill(pid, signal);
  console += ReadUntil(out[0], "\x01never");
  ::close(out[0]);
  exit_code = ExitCode(pid);
  return console;
}

}  // namespace quill
