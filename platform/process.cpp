#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quill {
namespace {

// The program's file name without its directory, for the failure report.
char g_module[256] = "quill";

void WriteAll(const char* bytes, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(1, bytes, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += w;
    n -= static_cast<size_t>(w);
  }
}

void WriteString(const char* text) { WriteAll(text, std::strlen(text)); }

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

QUILL_SIGNAL_SAFE void OnSignal(int signal, siginfo_t* info, void*) {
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
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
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
  char hex[9];
  for (int i = 7; i >= 0; --i) {
    hex[i] = "0123456789ABCDEF"[location & 0xF];
    location >>= 4;
  }
  hex[8] = '\0';
  WriteString("Exception ");
  WriteString(kind);
  WriteString(" in module ");
  WriteString(g_module);
  WriteString(" at ");
  WriteString(hex);
  WriteString(".\r\n");
  WriteString(text);
  size_t n = std::strlen(text);
  if (n == 0 || text[n - 1] != '.') WriteString(".");
}

QUILL_SIGNAL_SAFE void FailureReport(const char* kind, const char* text,
                                     unsigned long location) {
  WriteFailureReport(kind, text, location);
  ::_exit(1);
}

}  // namespace quill
