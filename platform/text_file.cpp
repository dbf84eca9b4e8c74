#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/byte_scan.h"
#include "platform/file_names.h"
#include "platform/numbers.h"

namespace quill {
namespace {

// The byte that ends a file wherever it stands.
constexpr char kEndOfFileByte = 26;

bool IsStandardHandle(int fd) { return fd >= 0 && fd <= 2; }

// Whether closing the file closes its descriptor: not for a standard handle,
// a descriptor another file owns, or a file read from memory, which has none.
bool OwnsHandle(const TextFile& file) {
  return file.fd >= 0 && !IsStandardHandle(file.fd) &&
         (!file.positional || file.own_descriptor);
}

void Fail(TextFile& file, int32_t code) {
  file.io->pending_error = code ? code : EIO;
}

// Starts a new opening: the earlier one is abandoned, its buffered bytes
// dropped.
void BeginOpen(TextFile& file, std::string_view name) {
  if (file.state != FileState::kClosed && OwnsHandle(file)) {
    ::close(file.fd);
  }
  Assign(file.name, name);
  file.state = FileState::kClosed;
  file.fd = -1;
  file.source = {};
  file.pass_on = false;
  file.write_failed = false;
  file.read_failed = false;
  file.line_cut = false;
  file.failure = 0;
  file.positional = false;
  file.own_descriptor = false;
  file.offset = 0;
  file.line_hook = nullptr;
  file.hook_context = nullptr;
  file.pos = 0;
  file.fill = 0;
}

// Notes a failed system write or close of a writing file.
void WriteFailed(TextFile& file, int32_t code) {
  file.write_failed = true;
  if (file.failure == 0) file.failure = code ? code : EIO;
  if (!file.independent) Fail(file, code);
}

// True when writes to `file` are to be left out: after its own failure for
// an independent file, while an error is pending for any other.
bool Silenced(const TextFile& file) {
  return file.independent ? file.write_failed : file.io->pending_error != 0;
}

bool IsDeviceOrPipe(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

int OpenNamed(std::string_view name, int flags, bool for_writing) {
  std::string path = ResolvePath(name);
  if (for_writing) {
    int32_t refusal = WriteRefusal(path);
    if (refusal != 0) {
      errno = refusal;
      return -1;
    }
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // Reads block again once the file is open.
  if (flags & O_NONBLOCK) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// Passes the buffer to the system; a failure becomes pending.
void PassOn(TextFile& file) {
  const char* p = file.buffer;
  size_t left = static_cast<size_t>(file.fill);
  file.fill = 0;
  while (left > 0) {
    ssize_t n = ::write(file.fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      WriteFailed(file, errno);
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// Refills an empty read buffer; false at the end of the file or on failure.
// A byte 26 ends the file, so the buffer is cut just behind the first one:
// it is never consumed, the buffer never runs empty again, and a line scan
// meets it only as the buffer's last byte.
bool Refill(TextFile& file) {
  file.pos = 0;
  file.fill = 0;
  for (;;) {
    ssize_t n =
        file.source.fill != nullptr
            ? file.source.fill(file.source.context, file.buffer,
                               kTextBufferSize)
        : file.positional
            ? ::pread(file.fd, file.buffer, kTextBufferSize, file.offset)
            : ::read(file.fd, file.buffer, kTextBufferSize);
    if (n > 0) {
      file.offset += n;
      const void* eof =
          std::memchr(file.buffer, kEndOfFileByte, static_cast<size_t>(n));
      file.fill =
          eof ? static_cast<int>(static_cast<const char*>(eof) - file.buffer) +
                    1
              : static_cast<int>(n);
      return true;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    file.read_failed = true;
    if (file.failure == 0) file.failure = errno ? errno : EIO;
    Fail(file, errno);
    return false;
  }
}

// The first line end in [p, stop), or the byte 26 that ends the buffer when
// it lies in that range, or `stop`. `end` is the end of the buffer's bytes.
const char* LineStop(const char* p, const char* stop, const char* end) {
  const char* q = FindLineEnd(p, stop);
  if (q < stop) return q;
  if (stop == end && stop > p && stop[-1] == kEndOfFileByte) return stop - 1;
  return stop;
}

// Reads the common line, whose line end lies within the buffer and within
// its first 240 bytes; false, having consumed nothing, for any other. A CR
// must have its next byte in the buffer too, to tell CR LF from CR alone. A
// line end found among the buffer's bytes always stands before a byte 26.
bool ReadCommonLine(TextFile& file, Str255& line) {
  constexpr int kCommonLine = 240;
  const char* p = file.buffer + file.pos;
  const int avail = file.fill - file.pos;
  int n = -1;
  if (file.pos + kCommonLine <= kTextBufferSize) {
    // Bytes past the fill are stale but inside the buffer; a line end among
    // them is refused below.
    n = CopyToLineEnd(p, kCommonLine, line.bytes);
  } else {
    const char* stop = p + (avail < kCommonLine ? avail : kCommonLine);
    const char* q = FindLineEnd(p, stop);
    if (q < stop) {
      n = static_cast<int>(q - p);
      std::memcpy(line.bytes, p, static_cast<size_t>(n));
    }
  }
  if (n < 0 || n >= avail) return false;
  int skip = 1;
  if (p[n] == '\r') {
    if (n + 1 >= avail) return false;
    if (p[n + 1] == '\n') skip = 2;
  }
  line.len = static_cast<uint8_t>(n);
  file.pos += n + skip;
  return true;
}

bool ReadyToWrite(TextFile& file) {
  if (Silenced(file)) return false;
  if (file.state != FileState::kWriting) {
    file.io->pending_error = kErrorNotOpenForWriting;
    return false;
  }
  return true;
}

void Put(TextFile& file, const char* bytes, size_t n) {
  while (n > 0 && !Silenced(file)) {
    size_t room = static_cast<size_t>(kTextBufferSize - file.fill);
    size_t take = n < room ? n : room;
    std::memcpy(file.buffer + file.fill, bytes, take);
    file.fill += static_cast<int>(take);
    bytes += take;
    n -= take;
    if (file.fill == kTextBufferSize) PassOn(file);
  }
}

void PutSpaces(TextFile& file, int count) {
  static const char kSpaces[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                   ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                   ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                   ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  while (count > 0) {
    int take = count < 32 ? count : 32;
    Put(file, kSpaces, static_cast<size_t>(take));
    count -= take;
  }
}

void EndWrite(TextFile& file) {
  if (file.pass_on && file.fill > 0 && !Silenced(file)) PassOn(file);
}

// Opens `name` for reading; `wait_for_writer` says whether a FIFO's open
// waits for its writer, as a first open does.
void OpenReading(TextFile& file, std::string_view name, bool wait_for_writer) {
  BeginOpen(file, name);
  int flags = wait_for_writer ? O_RDONLY : O_RDONLY | O_NONBLOCK;
  int fd = name.empty() ? 0 : OpenNamed(name, flags, false);
  if (fd < 0) {
    Fail(file, errno);
    return;
  }
  file.fd = fd;
  file.state = FileState::kReading;
}

}  // namespace

void CreateForWriting(TextFile& file, std::string_view name) {
  BeginOpen(file, name);
  if (name.empty()) {
    file.fd = 1;
    file.pass_on = true;
    file.state = FileState::kWriting;
    return;
  }
  // Write-only and non-blocking: a FIFO without a reader is refused at once
  // instead of taking the report into a pipe nobody empties.
  int fd = OpenNamed(name, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK, true);
  if (fd < 0) {
    Fail(file, errno);
    return;
  }
  file.fd = fd;
  file.pass_on = IsDeviceOrPipe(fd);
  file.state = FileState::kWriting;
}

void OpenForReadingFrom(TextFile& file, ByteSource source,
                        std::string_view name) {
  BeginOpen(file, name);
  file.source = source;
  file.state = FileState::kReading;
}

void OpenForReading(TextFile& file, std::string_view name) {
  OpenReading(file, name, true);
}

void ReopenForReading(TextFile& file) {
  if (file.state != FileState::kClosed) CloseTextFile(file);
  Str255 name = file.name;
  // A FIFO read again does not wait: its writer may be gone, and then it
  // reads as empty.
  OpenReading(file, name.view(), false);
}

void CloseTextFile(TextFile& file) {
  if (file.state == FileState::kClosed) {
    file.io->pending_error = kErrorNotOpen;
    return;
  }
  if (file.state == FileState::kWriting && file.fill > 0) PassOn(file);
  if (OwnsHandle(file) && ::close(file.fd) != 0) {
    if (file.state == FileState::kWriting) {
      WriteFailed(file, errno);
    } else {
      Fail(file, errno);
    }
  }
  file.state = FileState::kClosed;
  file.fd = -1;
  file.pos = 0;
  file.fill = 0;
}

bool ReadAgainFromStart(const TextFile& source, TextFile& copy) {
  BeginOpen(copy, source.name.view());
  struct stat st;
  if (source.state != FileState::kReading || ::fstat(source.fd, &st) != 0 ||
      !S_ISREG(st.st_mode)) {
    return false;
  }
  copy.fd = source.fd;
  copy.positional = true;
  copy.state = FileState::kReading;
  return true;
}

bool ReadAgainOnOwnDescriptor(const TextFile& source, TextFile& copy) {
  if (!ReadAgainFromStart(source, copy)) return false;
  int fd = ::fcntl(source.fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    copy.state = FileState::kClosed;
    copy.fd = -1;
    return false;
  }
  copy.fd = fd;
  copy.own_descriptor = true;
  return true;
}

void WatchLines(TextFile& file, LineHook hook, void* context) {
  file.line_hook = hook;
  file.hook_context = context;
}

namespace {

// ReadLine without the hook; false when nothing could be read.
bool TakeLine(TextFile& file, Str255& line) {
  line.len = 0;
  file.line_cut = false;
  if (file.io->pending_error != 0) return false;
  if (file.state != FileState::kReading) {
    file.io->pending_error = kErrorNotOpenForReading;
    return false;
  }
  if (ReadCommonLine(file, line)) return true;
  int len = 0;
  // Copy up to a line end, byte 26, the end of the file or 255 bytes.
  for (;;) {
    if (file.pos == file.fill && !Refill(file)) {
      line.len = static_cast<uint8_t>(len);
      return true;
    }
    const char* p = file.buffer + file.pos;
    const char* end = file.buffer + file.fill;
    const char* stop = p + (255 - len) < end ? p + (255 - len) : end;
    const char* q = LineStop(p, stop, end);
    std::memcpy(line.bytes + len, p, static_cast<size_t>(q - p));
    len += static_cast<int>(q - p);
    file.pos += static_cast<int>(q - p);
    if (q < end) break;  // stopped at a line end, byte 26 or the 255th byte
  }
  line.len = static_cast<uint8_t>(len);
  // Skip the rest of the line: up to and including its line end, a CR
  // together with one LF right after it. Bytes skipped before it were cut.
  for (;;) {
    if (file.pos == file.fill && !Refill(file)) return true;
    const char* p = file.buffer + file.pos;
    const char* end = file.buffer + file.fill;
    const char* q = LineStop(p, end, end);
    if (q > p) file.line_cut = true;
    file.pos = static_cast<int>(q - file.buffer);
    if (q == end) continue;
    if (*q == kEndOfFileByte) return true;
    ++file.pos;  // the CR or LF
    if (*q == '\n') return true;
    if (file.pos == file.fill && !Refill(file)) return true;
    if (file.buffer[file.pos] == '\n') ++file.pos;
    return true;
  }
}

}  // namespace

void ReadLine(TextFile& file, Str255& line) {
  if (TakeLine(file, line) && file.line_hook != nullptr) {
    file.line_hook(file.hook_context, line);
  }
}

bool AtEndOfFile(TextFile& file) {
  if (file.io->pending_error != 0) return true;
  if (file.state != FileState::kReading) {
    file.io->pending_error = kErrorNotOpenForReading;
    return true;
  }
  if (file.pos == file.fill && !Refill(file)) return true;
  return file.buffer[file.pos] == kEndOfFileByte;
}

void WriteText(TextFile& file, std::string_view text, int width) {
  if (!ReadyToWrite(file)) return;
  if (width > static_cast<int>(text.size())) {
    PutSpaces(file, width - static_cast<int>(text.size()));
  }
  Put(file, text.data(), text.size());
  EndWrite(file);
}

void WriteByte(TextFile& file, char byte, int width) {
  WriteText(file, std::string_view(&byte, 1), width);
}

void WriteInteger(TextFile& file, int32_t value, int width) {
  WriteText(file, IntegerText(value).view(), width);
}

void WriteFixed(TextFile& file, double value, int width, int decimals) {
  WriteText(file, FixedText(value, decimals).view(), width);
}

void WriteLineEnd(TextFile& file) { WriteText(file, "\r\n", 0); }

void FlushTextFile(TextFile& file) {
  if (file.state == FileState::kWriting && file.fill > 0) PassOn(file);
}

}  // namespace quill
