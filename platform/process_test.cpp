/*
 * Checks how the process ends and what it reports then, by letting forked children really end and
 * comparing their standard output and exit code. RunChild carries most of the tests: the child
 * prepares itself and sends a ready byte, the parent may send a signal, then reads the output to
 * its end and collects the exit code. The full-pipe test forks by itself because there the output
 * must not be read, and the argument test needs no child.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "testing/scratch_dir.h"

namespace quill {
namespace {

struct ChildOutput {
  std::string stdout_bytes;
  int exit_code = -1;
};

// Runs `body` in a child whose standard output is captured; the child says
// when it is ready, and then `signal` (if not 0) is sent to it.
template <typename Body>
ChildOutput RunChild(Body body, int signal) {
  int out[2], ready[2];
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(ready[0]);
    // The body is expected to end the process itself; exit code 99 shows that it returned instead.
    body(ready[1]);
    ::_exit(99);
  }
  ::close(out[1]);
  ::close(ready[1]);
  char byte;
  // Waits for the child's byte. With the parent's write end closed, a child that dies before
  // sending it gives 0 here, a failed check instead of an endless wait.
  EXPECT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  if (signal != 0) {
    ::usleep(50000);  // let the child block
    ::kill(pid, signal);
  }
  ChildOutput result;
  char buf[512];
  ssize_t n;
  // The output ends when the child's last write end closes. Reading comes before waitpid, so that
  // a child with more output than the pipe holds cannot block while the parent waits for it.
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) {
    result.stdout_bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal gives -1, which keeps a signal's default action apart from a
  // handler that reported and exited with 1.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(ProcessTest, InterruptTerminateAndHangupWhileBlockedOnAFifo) {
  struct Case {
    int signal;
    const char* report;
  } cases[] = {
      {SIGINT,
       "Exception EControlC in module quill at 00000000.\r\n"
       "Control-C hit."},
      {SIGTERM,
       "Exception ETerminated in module quill at 00000000.\r\n"
       "Terminated."},
      {SIGHUP,
       "Exception EHangup in module quill at 00000000.\r\n"
       "Hangup."},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    std::string fifo = dir.File("list");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ChildOutput got = RunChild(
        [&](int ready) {
          // The directory is there to be dropped: the report must say only "quill".
          char arg0[] = "/usr/local/bin/quill";
          char* argv[] = {arg0, nullptr};
          SetModuleName({1, argv});
          InstallFailureHandlers();
          ::write(1, " Please, wait... ", 17);
          ::write(ready, "r", 1);
          ::open(fifo.c_str(), O_RDONLY);  // blocks: no writer
        },
        c.signal);
    // The report follows the console text directly, with no line break put between them.
    EXPECT_EQ(got.stdout_bytes, std::string(" Please, wait... ") + c.report);
    EXPECT_EQ(got.exit_code, 1) << c.signal;
  }
}

TEST(ProcessTest, FailureReportTexts) {
  struct Case {
    const char* kind;
    // Given with and without its final ".": either way the report ends in exactly one.
    const char* text;
    // Printed as at least eight upper-case hex digits: 0 gives 00000000, 0x1234abcd gives
    // 1234ABCD.
    unsigned long location;
    const char* want;
  } cases[] = {
      {"EConvertError", "Invalid argument to date encode", 0,
       "Exception EConvertError in module q at 00000000.\r\n"
       "Invalid argument to date encode."},
      {"EAccessViolation", "Access violation.", 0x1234abcd,
       "Exception EAccessViolation in module q at 1234ABCD.\r\n"
       "Access violation."},
  };
  for (const Case& c : cases) {
    ChildOutput got = RunChild(
        [&](int ready) {
          char arg0[] = "q";
          char* argv[] = {arg0, nullptr};
          SetModuleName({1, argv});
          ::write(ready, "r", 1);
          FailureReport(c.kind, c.text, c.location);
        },
        0);
    EXPECT_EQ(got.stdout_bytes, c.want);
    EXPECT_EQ(got.exit_code, 1);
  }
}

TEST(ProcessTest, ProcessorFault) {
  ChildOutput got = RunChild(
      [&](int ready) {
        char arg0[] = "quill";
        char* argv[] = {arg0, nullptr};
        SetModuleName({1, argv});
        InstallFailureHandlers();
        ::write(ready, "r", 1);
        ::raise(SIGSEGV);
      },
      0);
  // The location of the fault varies, so only the text before and after it is compared. Searching
  // back from position 0 can match only at the very start.
  EXPECT_EQ(got.stdout_bytes.rfind("Exception EAccessViolation in module "
                                   "quill at ",
                                   0),
            0u);
  EXPECT_NE(got.stdout_bytes.find(".\r\nAccess violation."), std::string::npos);
  EXPECT_EQ(got.exit_code, 1);
}

TEST(ProcessTest, ATerminationWhileSignalsAreHeldWaitsForTheRunsEnd) {
  // The signal comes while the termination signals are held; what happens
  // when they are let through depends on whether the run completed
  // meanwhile, and a console held back comes first in a failure report.
  struct Case {
    const char* what;
    bool complete;
    bool held_console;
    const char* stdout_bytes;
    int exit_code;
  } cases[] = {
      {"completed", true, false, "", 0},
      {"not completed", false, false,
       "Exception ETerminated in module q at 00000000.\r\nTerminated.", 1},
      {"not completed, the banner held back", false, true,
       "\r\nBanner\r\nException ETerminated in module q at 00000000.\r\n"
       "Terminated.",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildOutput got = RunChild(
        [&](int ready) {
          char arg0[] = "q";
          char* argv[] = {arg0, nullptr};
          SetModuleName({1, argv});
          InstallFailureHandlers();
          IoContext io(SystemFiles());
          TextFile console(io);
          CreateForWriting(console, "");
          if (c.held_console) {
            console.pass_on = false;
            WriteText(console, "\r\nBanner\r\n");
            HoldConsoleForFailureReport(&console);
          }
          // Held on this thread, the raised SIGTERM stays pending and raise returns. The run is
          // marked complete or not only after that, so the state at delivery decides the outcome,
          // not the state when the signal came.
          HoldTerminationSignals(true);
          ::raise(SIGTERM);
          SetRunComplete(c.complete);
          ::write(ready, "r", 1);
          HoldTerminationSignals(false);
          ::_exit(99);  // never reached: the signal ends the process
        },
        0);
    EXPECT_EQ(got.stdout_bytes, c.stdout_bytes);
    EXPECT_EQ(got.exit_code, c.exit_code);
  }
}

TEST(ProcessTest, AFailureReportIntoAFullPipeEndsAllTheSame) {
  // Standard output is a pipe that nobody reads and that is full: the
  // report is dropped, the process still ends with exit code 1, also when
  // a second signal comes while it waits.
  for (int second : {0, SIGTERM, SIGINT}) {
    SCOPED_TRACE(second);
    int out[2];
    // Non-blocking, so that the filling loops end with an error once the pipe is full.
    ASSERT_EQ(::pipe2(out, O_NONBLOCK), 0);
    char block[4096] = {};
    while (::write(out[1], block, sizeof block) > 0) {
    }
    // A 4096-byte write can be refused while a little room is left; single bytes fill the rest.
    while (::write(out[1], block, 1) > 0) {
    }
    // The child makes the pipe blocking again, so a plain write of the report would wait forever.
    // The parent keeps the read end open until the child has ended: the pipe stays full, not
    // broken.
    pid_t pid = ::fork();
    if (pid == 0) {
      ::fcntl(out[1], F_SETFL, 0);
      ::dup2(out[1], 1);
      InstallFailureHandlers();
      ::raise(SIGTERM);
      ::_exit(99);
    }
    ASSERT_GT(pid, 0);
    ::close(out[1]);
    // 100 ms falls within the half second that the report may wait for its output.
    if (second != 0) {
      ::usleep(100000);
      ::kill(pid, second);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    ::close(out[0]);
  }
}

TEST(ProcessTest, ArgumentsAreCutTo255Bytes) {
  std::string long_arg(300, 'a');
  char arg0[] = "quill";
  char arg2[] = "two words";
  char* argv[] = {arg0, long_arg.data(), arg2, nullptr};
  const CommandLine three{3, argv};
  EXPECT_EQ(ArgumentCount(three), 2);
  EXPECT_EQ(ArgumentText(three, 1).size(), 255);
  EXPECT_EQ(ArgumentText(three, 2).view(), "two words");
  EXPECT_EQ(ArgumentText(three, 3).view(), "");
  EXPECT_EQ(ArgumentCount({1, argv}), 0);
  // With not even a program name the count is 0, not argc - 1 = -1.
  EXPECT_EQ(ArgumentCount({0, nullptr}), 0);
}

}  // namespace
}  // namespace quill
