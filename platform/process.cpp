#include "platform/process.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace quill {
namespace {

// The program's file name without its directory, for the failure report.
char g_module[256] = "quill";

// How long the failure report may wait for standard output in all, and the
// backstop after which a handler that is still held ends the process all the
// same.
constexpr int kReportWaitMs = 500;
constexpr unsigned kHandlerBackstopSeconds = 1;

// The console bytes held back until the run knows its inputs (see
// HoldConsoleForFailureReport), and whether the console is an input.
const TextFile* volatile g_held_console = nullptr;
volatile sig_atomic_t g_console_muted = 0;
// Set once the run has completed (see SetRunComplete), and once a handler
// has begun to end the process.
volatile sig_atomic_t g_run_complete = 0;
volatile sig_atomic_t g_ending = 0;

// The new files the failure report takes away (see RemoveOnFailure): a
// slot's name is written while its flag is clear and read by the handler
// only while it is set.
constexpr int kRemovalSlots = 4;
char g_removals[kRemovalSlots][PATH_MAX];
volatile sig_atomic_t g_removal_set[kRemovalSlots] = {};

// Takes away every new file named for it. Async-signal-safe.
void RemoveNewFiles() {
  for (int i = 0; i < kRemovalSlots; ++i) {
    if (g_removal_set[i]) ::unlink(g_removals[i]);
  }
}

int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Writes to standard output what it takes before `deadline_ms` without
// waiting longer: each write only once poll says it can go on. A blocked,
// closed or failing output ends the writing. Async-signal-safe.
void WriteBounded(const char* bytes, size_t n, int64_t deadline_ms) {
  while (n > 0) {
    int64_t left_ms = deadline_ms - NowMs();
    if (left_ms <= 0) return;
    pollfd out{1, POLLOUT, 0};
    int ready = ::poll(&out, 1, static_cast<int>(left_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (out.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      return;
    }
    // No more than a pipe takes at once, so that the write never waits.
    ssize_t w = ::write(1, bytes, n < PIPE_BUF ? n : PIPE_BUF);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += w;
    n -= static_cast<size_t>(w);
  }
}

// The failure report as it is put together before it is written.
struct ReportText {
  char bytes[1024];
  size_t len = 0;
};

// AddressSanitizer, before every call that does not return, reads the
// thread's stack bounds through a call that takes a lock and allocates; in
// a signal that came while the run held that lock, the handler would wait
// for ever. The handler and the failure report are left uninstrumented.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILL_SIGNAL_SAFE __attribute__((no_sanitize("address")))
#endif
#endif
#if !defined(QUILL_SIGNAL_SAFE) && defined(__SANITIZE_ADDRESS__)
#define QUILL_SIGNAL_SAFE __attribute__((no_sanitize_address))
#endif
#ifndef QUILL_SIGNAL_SAFE
#define QUILL_SIGNAL_SAFE
#endif

void Add(ReportText& text, const char* piece) {
  for (; *piece != '\0' && text.len < sizeof text.bytes; ++piece) {
    text.bytes[text.len++] = *piece;
  }
}

bool IsTermination(int signal) {
  return signal == SIGINT || signal == SIGQUIT || signal == SIGTERM ||
         signal == SIGHUP;
}

QUILL_SIGNAL_SAFE void OnBackstop(int) {
  RemoveNewFiles();
  ::_exit(g_run_complete ? kExitComplete : kExitFailureReport);
}

QUILL_SIGNAL_SAFE void OnSignal(int signal, siginfo_t* info, void*) {
  // A second signal while the first is being reported ends at once.
  if (g_ending) ::_exit(g_run_complete ? kExitComplete : kExitFailureReport);
  g_ending = 1;
  // After the run's record is in, the run has completed: its own status.
  if (IsTermination(signal) && g_run_complete) ::_exit(kExitComplete);
  unsigned long address = 0;
  switch (signal) {
    case SIGINT:
    case SIGQUIT:
      FailureReport("EControlC", "Control-C hit", 0);
    case SIGTERM:
      FailureReport("ETerminated", "Terminated", 0);
    case SIGHUP:
      FailureReport("EHangup", "Hangup", 0);
    case SIGSEGV:
    case SIGBUS:
      if (info) address = reinterpret_cast<unsigned long>(info->si_addr);
      FailureReport("EAccessViolation", "Access violation", address);
    case SIGILL:
      if (info) address = reinterpret_cast<unsigned long>(info->si_addr);
      FailureReport("EPrivilege", "Illegal instruction", address);
    default:
      if (info) address = reinterpret_cast<unsigned long>(info->si_addr);
      FailureReport("EMathError", "Arithmetic fault", address);
  }
}

}  // namespace

void SetModuleName(const CommandLine& command_line) {
  if (command_line.argc > 0 && command_line.argv[0] != nullptr) {
    const char* name = command_line.argv[0];
    if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
    std::strncpy(g_module, name, sizeof g_module - 1);
    g_module[sizeof g_module - 1] = '\0';
  }
}

int ArgumentCount(const CommandLine& command_line) {
  return command_line.argc > 1 ? command_line.argc - 1 : 0;
}

Str255 ArgumentText(const CommandLine& command_line, int n) {
  Str255 text;
  if (n >= 1 && n < command_line.argc && command_line.argv[n] != nullptr) {
    Assign(text, command_line.argv[n]);
  }
  return text;
}

void CloseStandardFiles(TextFile& input, TextFile& console) {
  if (input.state != FileState::kClosed) CloseTextFile(input);
  if (console.state != FileState::kClosed) CloseTextFile(console);
}

void GuardStandardHandles() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int null_fd = ::open("/dev/null", O_RDONLY);
    if (null_fd >= 0 && null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
}

void InstallFailureHandlers() {
  static char alternate_stack[1 << 16];
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  ::sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  // SA_NODEFER: a second signal of the same kind reaches the handler too,
  // which then ends the process at once.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int s :
       {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGILL, SIGFPE}) {
    ::sigaction(s, &action, nullptr);
  }
  ::signal(SIGPIPE, SIG_IGN);
  // A file grown past the size limit fails its write instead of ending the
  // run half done.
  ::signal(SIGXFSZ, SIG_IGN);
}

void WriteFailureReport(const char* kind, const char* text,
                        unsigned long location) {
  const int64_t deadline_ms = NowMs() + kReportWaitMs;
  if (g_console_muted) return;
  if (const TextFile* held = g_held_console; held != nullptr) {
    WriteBounded(held->buffer, static_cast<size_t>(held->fill), deadline_ms);
  }
  char hex[9];
  for (int i = 7; i >= 0; --i) {
    hex[i] = "0123456789ABCDEF"[location & 0xF];
    location >>= 4;
  }
  hex[8] = '\0';
  ReportText report;
  Add(report, "Exception ");
  Add(report, kind);
  Add(report, " in module ");
  Add(report, g_module);
  Add(report, " at ");
  Add(report, hex);
  Add(report, ".\r\n");
  Add(report, text);
  size_t n = std::strlen(text);
  if (n == 0 || text[n - 1] != '.') Add(report, ".");
  WriteBounded(report.bytes, report.len, deadline_ms);
}

QUILL_SIGNAL_SAFE void FailureReport(const char* kind, const char* text,
                                     unsigned long location) {
  // However the writing goes, the process ends within the backstop.
  struct sigaction backstop {};
  backstop.sa_handler = OnBackstop;
  sigemptyset(&backstop.sa_mask);
  ::sigaction(SIGALRM, &backstop, nullptr);
  ::alarm(kHandlerBackstopSeconds);
  RemoveNewFiles();
  WriteFailureReport(kind, text, location);
  ::_exit(kExitFailureReport);
}

int RemoveOnFailure(const char* path) {
  for (int i = 0; i < kRemovalSlots; ++i) {
    if (g_removal_set[i]) continue;
    std::strncpy(g_removals[i], path, sizeof g_removals[i] - 1);
    g_removals[i][sizeof g_removals[i] - 1] = '\0';
    if (std::strlen(path) >= sizeof g_removals[i]) return -1;
    g_removal_set[i] = 1;
    return i;
  }
  return -1;
}

void KeepOnFailure(int slot) {
  if (slot >= 0 && slot < kRemovalSlots) g_removal_set[slot] = 0;
}

void HoldConsoleForFailureReport(const TextFile* console) {
  g_held_console = console;
}

void MuteFailureReport(bool mute) { g_console_muted = mute ? 1 : 0; }

void SetRunComplete(bool complete) { g_run_complete = complete ? 1 : 0; }

void HoldTerminationSignals(bool hold) {
  // Holds nest: only the outermost one lets the signals through again.
  thread_local int depth = 0;
  if (hold ? depth++ > 0 : --depth > 0) return;
  sigset_t terminations;
  sigemptyset(&terminations);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&terminations, s);
  ::pthread_sigmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &terminations, nullptr);
}

}  // namespace quill
