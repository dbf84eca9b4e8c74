#include "driver/run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/scratch_dir.h"

namespace quill {
namespace {

TEST(ElapsedMsTest, ARunThatPassesMidnightKeepsItsRealLength) {
  struct Case {
    int32_t start_ms, now_ms, elapsed_ms;
  };
  constexpr int32_t kDay = 86400000;
  const Case cases[] = {
      {1000, 1120, 120},           {5000, 5000, 0},
      {kDay - 10, 10, 20},         {kDay - 1500, 0, 1500},
      {43200000, 43212500, 12500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElapsedMs(c.start_ms, c.now_ms), c.elapsed_ms)
        << c.start_ms << " -> " << c.now_ms;
  }
}

// Runs quill in this process, in `dir`, with `args` after the program name
// and its console going to the file "console" there; the exit code.
int RunInProcess(const ScratchDir& dir, std::vector<std::string> args) {
  std::vector<char*> argv;
  std::string program = "quill";
  argv.push_back(program.data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr) return -1;
  int saved_out = ::dup(1);
  int console = ::open(dir.File("console").c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ::dup2(console, 1);
  ::close(console);
  // The run installs its signal handlers; the test process gets its own
  // back afterwards.
  const int kSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP,  SIGSEGV,
                          SIGBUS, SIGILL,  SIGFPE,  SIGPIPE, SIGXFSZ};
  struct sigaction saved[std::size(kSignals)];
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], nullptr, &saved[i]);
  }
  int code = -1;
  if (::chdir(dir.path.c_str()) == 0) {
    code = RunQuill(static_cast<int>(args.size()) + 1, argv.data());
  }
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], &saved[i], nullptr);
  }
  ::dup2(saved_out, 1);
  ::close(saved_out);
  if (::chdir(here) != 0) return -1;
  return code;
}

TEST(RunQuillTest, EveryEndReturnsItsExitCodeToTheCaller) {
  const std::string banner = "\r\nQuillon/OS2 v0.1.7\r\n\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* config;  // nullptr: no quill.cfg
    int exit_code;
    std::string console_start;
  } cases[] = {
      {"usage",
       {"-?"},
       nullptr,
       kExitComplete,
       banner + " Usage: quill [config]\r\n"},
      {"no configuration",
       {},
       nullptr,
       kExitStopped,
       banner + " Error! Unable to open quill.cfg\r\n"},
      {"missing keyword",
       {},
       "OLDPOINTLIST old.pnt\r\n",
       kExitStopped,
       banner + " Error! Missing NEWPOINTLIST in quill.cfg\r\n"},
      {"completed",
       {},
       "OLDPOINTLIST old.pnt\r\nNEWPOINTLIST new.pnt\r\nOUTFILE r.txt\r\n",
       kExitComplete,
       banner + " Please, wait... Complete ["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("old.pnt", "Boss,2:5020/1\r\n");
    dir.Write("new.pnt", "Boss,2:5020/1\r\n");
    if (c.config != nullptr) dir.Write("quill.cfg", c.config);
    EXPECT_EQ(RunInProcess(dir, c.args), c.exit_code);
    EXPECT_EQ(dir.Read("console").substr(0, c.console_start.size()),
              c.console_start);
  }
}

}  // namespace
}  // namespace quill
