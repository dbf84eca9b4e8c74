#include "platform/text_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/byte_scan.h"
#include "platform/file_names.h"
#include "platform/numbers.h"

namespace quill {
namespace {

bool IsStandardHandle(int handle) { return handle >= 0 && handle <= 2; }

// Whether closing the file closes its handle: not for a standard handle, a
// handle another file owns, or a file read from memory, which has none.
bool OwnsHandle(const TextFile& file) {
  return file.handle >= 0 && !IsStandardHandle(file.handle) &&
         (!file.positional || file.own_handle);
}

void Fail(TextFile& file, int32_t code) {
  file.io->pending_error = code ? code : EIO;
}

// Starts a new opening: the earlier one is abandoned, its buffered bytes
// dropped.
void BeginOpen(TextFile& file, std::string_view name) {
  if (file.state != FileState::kClosed && OwnsHandle(file)) {
    file.files->Close(file.handle);
  }
  Assign(file.name, name);
  file.path = {};
  file.state = FileState::kClosed;
  file.files = file.io->files;
  file.handle = -1;
  file.source = {};
  file.sink = {};
  file.unread = {};
  file.pass_on = false;
  file.write_failed = false;
  file.read_failed = false;
  file.line_cut = false;
  file.unended = false;
  file.failure = 0;
  file.positional = false;
  file.own_handle = false;
  file.offset = 0;
  file.end_offset = INT64_MAX;
  file.buffer_offset = 0;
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

bool IsRegular(const TextFile& file) {
  FileStatus status;
  return file.files->StatHandle(file.handle, status) == 0 &&
         status.kind == FileKind::kRegular;
}

// Passes the buffer to the system; a failure becomes pending.
void PassOn(TextFile& file) {
  const char* p = file.buffer;
  size_t left = file.discard ? 0 : static_cast<size_t>(file.fill);
  file.fill = 0;
  while (left > 0) {
    int64_t n = file.sink.drain != nullptr
                    ? file.sink.drain(file.sink.context, p, left)
                    : file.files->Write(file.handle, p, left);
    if (n < 0) {
      WriteFailed(file, static_cast<int32_t>(-n));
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
  file.buffer_offset += file.fill;
  file.pos = 0;
  file.fill = 0;
  const int64_t left = file.end_offset - file.offset;
  const int64_t n =
      file.source.fill != nullptr
          ? file.source.fill(file.source.context, file.buffer, kTextBufferSize)
      : !file.positional
          ? file.files->Read(file.handle, file.buffer, kTextBufferSize)
      : left <= 0 ? 0
                  : file.files->ReadAt(file.handle, file.buffer,
                                       left < kTextBufferSize
                                           ? static_cast<size_t>(left)
                                           : kTextBufferSize,
                                       file.offset);
  if (n > 0) {
    file.offset += n;
    const void* eof =
        std::memchr(file.buffer, kEndOfFileByte, static_cast<size_t>(n));
    file.fill =
        eof ? static_cast<int>(static_cast<const char*>(eof) - file.buffer) + 1
            : static_cast<int>(n);
    return true;
  }
  if (n == 0) return false;
  MarkReadFailed(file, static_cast<int32_t>(-n));
  return false;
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
  if (name.empty()) {
    file.handle = 0;
  } else {
    std::string opened;
    if (int32_t code = OpenByName(
            *file.files, name,
            wait_for_writer ? OpenMode::kRead : OpenMode::kReadNoWait,
            file.handle, &opened);
        code != 0) {
      Fail(file, code);
      return;
    }
    Assign(file.path, opened);
  }
  file.state = FileState::kReading;
}

}  // namespace

TextFile::~TextFile() {
  if (state != FileState::kClosed && OwnsHandle(*this)) files->Close(handle);
}

void OpenForWriting(TextFile& file, std::string_view name) {
  BeginOpen(file, name);
  if (name.empty()) {
    file.handle = 1;
    file.pass_on = true;
    file.state = FileState::kWriting;
    return;
  }
  // Write-only and non-blocking: a FIFO without a reader is refused at once
  // instead of taking the report into a pipe nobody empties.
  if (int32_t code =
          OpenByName(*file.files, name, OpenMode::kWrite, file.handle);
      code != 0) {
    Fail(file, code);
    return;
  }
  // A device or a pipe gets every write at once.
  file.pass_on = !IsRegular(file);
  file.state = FileState::kWriting;
}

void WriteIntoHandle(TextFile& file, int handle, std::string_view name) {
  BeginOpen(file, name);
  file.handle = handle;
  file.pass_on = !IsRegular(file);
  file.state = FileState::kWriting;
}

void EmptyOpenFile(TextFile& file) {
  if (file.state != FileState::kWriting || file.name.size() == 0 ||
      !IsRegular(file)) {
    return;
  }
  if (int32_t code = file.files->Truncate(file.handle, 0); code != 0) {
    file.files->Close(file.handle);
    file.handle = -1;
    file.state = FileState::kClosed;
    Fail(file, code);
  }
}

void CreateForWriting(TextFile& file, std::string_view name) {
  OpenForWriting(file, name);
  EmptyOpenFile(file);
}

void OpenForReadingFrom(TextFile& file, ByteSource source,
                        std::string_view name) {
  BeginOpen(file, name);
  file.source = source;
  file.state = FileState::kReading;
}

void OpenForWritingTo(TextFile& file, ByteSink sink, std::string_view name) {
  BeginOpen(file, name);
  file.sink = sink;
  file.state = FileState::kWriting;
}

namespace {

// The ByteSource of OpenForReadingBytes: the file's unread bytes.
int FillFromBytes(void* context, char* buffer, int room) {
  TextFile& file = *static_cast<TextFile*>(context);
  const size_t take = file.unread.size() < static_cast<size_t>(room)
                          ? file.unread.size()
                          : static_cast<size_t>(room);
  std::memcpy(buffer, file.unread.data(), take);
  file.unread.remove_prefix(take);
  return static_cast<int>(take);
}

}  // namespace

void OpenForReadingBytes(TextFile& file, std::string_view bytes,
                         std::string_view name) {
  OpenForReadingFrom(file, ByteSource{FillFromBytes, &file}, name);
  file.unread = bytes;
}

void OpenForReading(TextFile& file, std::string_view name) {
  OpenReading(file, name, true);
}

std::string_view NoteName(const TextFile& file) {
  return file.path.size() > 0 ? file.path.view() : file.name.view();
}

void CloseTextFile(TextFile& file) {
  if (file.state == FileState::kClosed) {
    file.io->pending_error = kErrorNotOpen;
    return;
  }
  if (file.state == FileState::kWriting && file.fill > 0) PassOn(file);
  if (OwnsHandle(file)) {
    if (int32_t code = file.files->Close(file.handle); code != 0) {
      if (file.state == FileState::kWriting) {
        WriteFailed(file, code);
      } else {
        Fail(file, code);
      }
    }
  }
  file.state = FileState::kClosed;
  file.handle = -1;
  file.pos = 0;
  file.fill = 0;
}

bool ReadAgainFromStart(const TextFile& source, TextFile& copy) {
  BeginOpen(copy, source.name.view());
  copy.path = source.path;
  if (source.state != FileState::kReading || source.source.fill != nullptr ||
      !IsRegular(source)) {
    return false;
  }
  copy.files = source.files;
  copy.handle = source.handle;
  copy.positional = true;
  copy.state = FileState::kReading;
  return true;
}

bool ReadAgainOnOwnHandle(const TextFile& source, TextFile& copy) {
  if (!ReadAgainFromStart(source, copy)) return false;
  int handle = -1;
  if (source.files->Duplicate(source.handle, handle) != 0) {
    copy.state = FileState::kClosed;
    copy.handle = -1;
    return false;
  }
  copy.handle = handle;
  copy.own_handle = true;
  return true;
}

void ReadBetween(TextFile& file, int64_t begin, int64_t end) {
  file.offset = begin;
  file.end_offset = end;
  file.buffer_offset = begin;
  file.pos = 0;
  file.fill = 0;
}

namespace {

// The line just taken ran to the end of the file's bytes: no line end and
// no byte 26 after it. A failed read is no end of the file.
void EndedWithoutLineEnd(TextFile& file) {
  if (!file.read_failed) file.unended = true;
}

// ReadLine; false when nothing could be read.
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
      if (len > 0) EndedWithoutLineEnd(file);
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
    if (file.pos == file.fill && !Refill(file)) {
      EndedWithoutLineEnd(file);
      return true;
    }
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

void ReadLine(TextFile& file, Str255& line) { TakeLine(file, line); }

bool AtEndOfFile(TextFile& file) {
  if (file.io->pending_error != 0) return true;
  if (file.state != FileState::kReading) {
    file.io->pending_error = kErrorNotOpenForReading;
    return true;
  }
  if (file.pos == file.fill && !Refill(file)) return true;
  return file.buffer[file.pos] == kEndOfFileByte;
}

void MarkReadFailed(TextFile& file, int32_t code) {
  file.read_failed = true;
  if (file.failure == 0) file.failure = code;
  Fail(file, code);
}

int64_t NextByteOffset(const TextFile& file) {
  return file.buffer_offset + file.pos;
}

int64_t ReadBytesAt(TextFile& file, char* bytes, size_t n, int64_t offset) {
  const int64_t got = file.files->ReadAt(file.handle, bytes, n, offset);
  if (got < 0) MarkReadFailed(file, static_cast<int32_t>(-got));
  return got;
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

void WriteInteger(TextFile& file, int64_t value, int width) {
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
