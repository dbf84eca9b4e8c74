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
  file.read_size = kTextBufferSize;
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

bool ReadMore(TextFile& file) {
  if (file.fill > 0 && file.buffer[file.fill - 1] == kEndOfFileByte) {
    return false;
  }
  const int keep = file.fill - file.pos;
  if (file.pos > 0) {
    std::memmove(file.buffer, file.buffer + file.pos,
                 static_cast<size_t>(keep));
    file.buffer_offset += file.pos;
    file.pos = 0;
    file.fill = keep;
  }
  char* to = file.buffer + keep;
  const int room = kReadBufferSize - keep < file.read_size
                       ? kReadBufferSize - keep
                       : file.read_size;
  const int64_t left = file.end_offset - file.offset;
  const int64_t n =
      file.source.fill != nullptr
          ? file.source.fill(file.source.context, to, room)
      : !file.positional
          ? file.files->Read(file.handle, to, static_cast<size_t>(room))
      : left <= 0 ? 0
                  : file.files->ReadAt(file.handle, to,
                                       left < room ? static_cast<size_t>(left)
                                                   : static_cast<size_t>(room),
                                       file.offset);
  if (n > 0) {
    file.offset += n;
    const void* eof = std::memchr(to, kEndOfFileByte, static_cast<size_t>(n));
    file.fill += eof ? static_cast<int>(static_cast<const char*>(eof) - to) + 1
                     : static_cast<int>(n);
    return true;
  }
  if (n < 0) MarkReadFailed(file, static_cast<int32_t>(-n));
  return false;
}

namespace {

// The first line end in [p, stop), or the byte 26 that ends the buffer when
// it lies in that range, or `stop`. `end` is the end of the buffer's bytes.
const char* LineStop(const char* p, const char* stop, const char* end) {
  const char* q = FindLineEnd(p, stop);
  if (q < stop) return q;
  if (stop == end && stop > p && stop[-1] == kEndOfFileByte) return stop - 1;
  return stop;
}

// Gives the file's buffered bytes from `pos` on as its last line: the read
// that was to bring more of it brought nothing. `ended` when they end in a
// line end; else the line ran to the end of the file's bytes, which sets
// `unended` (a failed read is no end of the file).
std::string_view TakeRest(TextFile& file, bool ended) {
  const int n = file.fill - file.pos;
  const std::string_view line(file.buffer + file.pos,
                              static_cast<size_t>(ended ? n - 1 : n));
  file.pos = file.fill;
  if (!ended && n > 0 && !file.read_failed) file.unended = true;
  return line;
}

// Drops the buffered bytes past the first `kLineLimit` from `pos` on, the
// skipped rest of a cut line, so that the next read comes right behind them.
void DropRestOfCutLine(TextFile& file) {
  const int keep_end = file.pos + kLineLimit;
  file.buffer_offset += file.fill - keep_end;
  file.fill = keep_end;
}

// TakeLine for a line of more than 255 bytes, whose first byte is at `pos`:
// its first 255 bytes are the line, the rest is skipped up to and including
// its line end (a CR together with one LF right after it) or up to a byte
// 26. The bytes skipped are dropped from the buffer as they are read, so
// that the line's bytes stay in front of the next read.
std::string_view TakeCutLine(TextFile& file) {
  file.line_cut = true;
  int from = file.pos + kLineLimit;
  for (;;) {
    const char* end = file.buffer + file.fill;
    const char* q = LineStop(file.buffer + from, end, end);
    if (q < end) {
      const std::string_view line(file.buffer + file.pos, kLineLimit);
      file.pos = static_cast<int>(q - file.buffer);
      if (*q == kEndOfFileByte) return line;
      ++file.pos;  // the CR or LF
      if (*q == '\n') return line;
      if (file.pos < file.fill) {
        if (file.buffer[file.pos] == '\n') ++file.pos;
        return line;
      }
      // A CR as the last byte read: the next read tells whether an LF
      // follows.
      file.pos = static_cast<int>(line.data() - file.buffer);
      DropRestOfCutLine(file);
      const bool more = ReadMore(file);
      const std::string_view kept(file.buffer + file.pos, kLineLimit);
      file.pos += kLineLimit;
      if (more && file.buffer[file.pos] == '\n') ++file.pos;
      return kept;
    }
    DropRestOfCutLine(file);
    if (!ReadMore(file)) return TakeRest(file, false);
    from = file.pos + kLineLimit;
  }
}

// TakeLine for a line that TakeBufferedLine does not take.
bool TakeLineOutOfBuffer(TextFile& file, std::string_view& line) {
  line = {};
  file.line_cut = false;
  if (file.io->pending_error != 0) return false;
  if (file.state != FileState::kReading) {
    file.io->pending_error = kErrorNotOpenForReading;
    return false;
  }
  // Bytes from `pos` on that are known to hold no line end.
  int scanned = 0;
  for (;;) {
    const char* p = file.buffer + file.pos;
    const char* end = file.buffer + file.fill;
    const int avail = file.fill - file.pos;
    const char* stop = p + (avail < kLineScan ? avail : kLineScan);
    const char* q = LineStop(p + scanned, stop, end);
    const int n = static_cast<int>(q - p);
    if (q < stop && *q == kEndOfFileByte) {
      line = std::string_view(p, static_cast<size_t>(n));
      file.pos += n;
      return true;
    }
    if (q < stop && TakeLineOfLength(file, n, line)) return true;
    if (q == p + kLineScan) break;  // 256 bytes and no line end: a cut line
    // The line's end is not among the buffered bytes, or it is a CR as the
    // last of them, with the byte that tells CR LF from CR alone still to
    // come.
    scanned = n;
    if (!ReadMore(file)) {
      line = TakeRest(file, q < stop);  // a CR last is a line end after all
      return true;
    }
  }
  line = TakeCutLine(file);
  return true;
}

// Copies `text`, a line as TakeLine gives it, into `line`: a line of up to
// 240 bytes sixteen bytes at a time, the last piece read and copied whole
// (the buffer has room past the line, and `line` for the whole pieces).
void CopyLine(Str255& line, std::string_view text) {
  const size_t n = text.size();
  if (n <= 240) {
    for (size_t k = 0; k < n; k += 16) {
      std::memcpy(line.bytes + k, text.data() + k, 16);
    }
  } else {
    std::memcpy(line.bytes, text.data(), n);
  }
  line.len = static_cast<uint8_t>(n);
}

}  // namespace

bool TakeLine(TextFile& file, std::string_view& line) {
  if (file.io->pending_error == 0 && file.state == FileState::kReading &&
      TakeBufferedLine(file, line)) {
    return true;
  }
  return TakeLineOutOfBuffer(file, line);
}

void ReadLine(TextFile& file, Str255& line) {
  std::string_view text;
  // The common line is copied while its end is looked for, among bytes
  // that lie inside the buffer (a line end past the fill is refused).
  constexpr int kCommonLine = 240;
  int n = -1;
  if (file.io->pending_error == 0 && file.state == FileState::kReading) {
    n = CopyToLineEnd(file.buffer + file.pos, kCommonLine, line.bytes);
  }
  if (n >= 0 && TakeLineOfLength(file, n, text)) {
    line.len = static_cast<uint8_t>(n);
  } else {
    TakeLine(file, text);
    CopyLine(line, text);
  }
}

bool AtEndOfFile(TextFile& file) {
  if (file.io->pending_error != 0) return true;
  if (file.state != FileState::kReading) {
    file.io->pending_error = kErrorNotOpenForReading;
    return true;
  }
  if (file.pos == file.fill && !ReadMore(file)) return true;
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
