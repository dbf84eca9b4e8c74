// Test support: a whole run of quill in the test's own process.
#pragma once

#include <signal.h>

#include <iterator>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/file_system.h"

namespace quill {

// The signals whose handlers a run installs.
inline constexpr int kRunSignals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,
                                      SIGSEGV, SIGBUS,  SIGILL,  SIGFPE,
                                      SIGPIPE, SIGXFSZ};

// Runs quill in this process on `files`, with `args` after the program
// name; the exit code. The run installs its signal handlers; the test
// process gets its own back afterwards.
inline int RunOn(FileSystem& files, std::vector<std::string> args) {
  std::vector<char*> argv;
  std::string program = "quill";
  argv.push_back(program.data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  struct sigaction saved[std::size(kRunSignals)];
  for (size_t i = 0; i < std::size(kRunSignals); ++i) {
    ::sigaction(kRunSignals[i], nullptr, &saved[i]);
  }
  int code = RunQuill(files, static_cast<int>(args.size()) + 1, argv.data());
  for (size_t i = 0; i < std::size(kRunSignals); ++i) {
    ::sigaction(kRunSignals[i], &saved[i], nullptr);
  }
  return code;
}

}  // namespace quill
