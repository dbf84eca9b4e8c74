// Sequential text files: line reading, buffered writing with field widths,
// and the I/O context whose pending error silences every file of the run
// after a failure. A line ends at CR LF, at CR alone or at LF alone; byte 26
// ends a file wherever it stands; a line keeps its first 255 bytes. A read
// buffer holds whole lines: the unread part of a line at its end is moved
// to its front before the next read, so that every line is a view into it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/byte_scan.h"
#include "platform/file_system.h"
#include "platform/fixed_str.h"

namespace quill {

// This layer's own error codes; the others are errno values, which are
// above 0, so quill's own codes are below it and never taken for one.
inline constexpr int32_t kErrorNotOpen = -101;
inline constexpr int32_t kErrorNotOpenForReading = -102;
inline constexpr int32_t kErrorNotOpenForWriting = -103;

// The byte that ends a text file wherever it stands.
inline constexpr char kEndOfFileByte = 26;

// Size of a file's buffer: the bytes read at a time, or not yet written.
inline constexpr int kTextBufferSize = 1 << 16;

// The most bytes of a line that a read gives; a longer line is cut.
inline constexpr int kLineLimit = 255;

// How far a scan for a line end may look from any byte of a read buffer:
// the line's bytes and its line end.
inline constexpr int kLineScan = kLineLimit + 1;

// Bytes a read buffer holds at most: a read of kTextBufferSize behind the
// unread part of a line, which is shorter than kLineScan.
inline constexpr int kReadBufferSize = kTextBufferSize + kLineScan;

enum class FileState : uint8_t { kClosed, kReading, kWriting };

// Where a file opened for reading from memory takes its bytes: `fill` puts
// at most `room` bytes into `buffer` and gives how many, 0 at the end. The
// room is kTextBufferSize bytes, fewer only where the file's `read_size`
// asks for fewer.
struct ByteSource {
  int (*fill)(void* context, char* buffer, int room) = nullptr;
  void* context = nullptr;
};

// Where a file opened for writing to memory passes its bytes on: `drain`
// takes `n` bytes and gives how many it took, or minus an error code.
struct ByteSink {
  int64_t (*drain)(void* context, const char* bytes, size_t n) = nullptr;
  void* context = nullptr;
};

// What the files of one thread of a run share: the file system they are
// opened on, and the pending error, the code of the last failed text-file
// operation (0 when none is pending), which silences every read and write
// of those files until it is cleared (the writes of an `independent` file
// excepted). The run owns one for its own thread; a thread that counts a
// list owns its own, so that neither silences the other.
struct IoContext {
  // Files opened on `file_system`, which outlives the context.
  explicit IoContext(FileSystem& file_system) : files(&file_system) {}

  FileSystem* files;          // never null
  int32_t pending_error = 0;  // 0, or the code of the failure that pends
};

// One file of the run, the console and standard input included.
struct TextFile {
  // A file belongs to the context `io` for its whole life.
  explicit TextFile(IoContext& io_context)
      : io(&io_context), files(io_context.files) {}
  // Gives back the handle the file owns, if still open; buffered bytes are
  // not passed on (a run passes them on before it stops).
  ~TextFile();
  // Never copied: a copy would share the handle and the buffer.
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  IoContext* io;  // never null: whose pending error this file sees and sets
  Str255 name;    // as last opened; empty means a standard handle
  // The path a read opened `name` at, as found on disk (names are matched
  // ignoring case); empty for a standard handle or bytes from memory.
  Str255 path;
  FileState state = FileState::kClosed;
  FileSystem* files;  // never null: where `handle` is open
  int handle = -1;
  ByteSource source;        // reading: the bytes come from here when set
  ByteSink sink;            // writing: the bytes go there when set
  std::string_view unread;  // the bytes of OpenForReadingBytes not yet read
  // Keeps its own failures: a failed write never becomes the pending error,
  // and a pending error never silences it (the console). Kept over openings.
  bool independent = false;
  bool pass_on = false;  // writing: every write goes to the system at once
  // Writing: what is written is dropped, never passed on (a console that is
  // one of the run's inputs). Kept over openings.
  bool discard = false;
  bool write_failed = false;  // a system write or close of this file failed
  bool read_failed = false;   // a system read of this file failed
  bool line_cut = false;      // the last line read was longer than 255 bytes
  // A line ran to the end of the file's bytes, with no line end and no
  // byte 26 after it: the file's last line, as an interrupted copy leaves
  // it. Kept until the file is opened again.
  bool unended = false;
  int32_t failure = 0;  // the first system error code of this file
  // Reading at `offset` by positioned reads, through a handle that another
  // TextFile owns (see ReadAgainFromStart).
  bool positional = false;
  bool own_handle = false;  // positional, through a duplicate it closes
  int64_t offset = 0;
  // Positional: no byte at or past this offset is read (see ReadBetween).
  int64_t end_offset = INT64_MAX;
  // Reading: buffer[i] is the file's byte buffer_offset + i, for every i
  // from `pos` on (the skipped rest of a cut line lies before `pos`).
  int64_t buffer_offset = 0;
  // Reading: the most bytes one read asks for; fewer for a file read for
  // a line or two at a time. Reset by every opening.
  int read_size = kTextBufferSize;
  int pos = 0;   // next unread byte (reading)
  int fill = 0;  // bytes in the buffer
  // The buffer, on the heap so that a file can live on the stack: its
  // kReadBufferSize bytes and room for a scan of kLineScan bytes from the
  // last one (past the fill its bytes are stale; a line end there is
  // never taken).
  std::unique_ptr<char[]> storage{new char[kReadBufferSize + kLineScan]};
  char* buffer = storage.get();
};

// Opens `name` for reading; the empty name takes standard input.
void OpenForReading(TextFile& file, std::string_view name);
// Opens `file` for reading the bytes that `source` gives, in place of a
// file of the system; `name` is kept for messages.
void OpenForReadingFrom(TextFile& file, ByteSource source,
                        std::string_view name);
// Opens `file` for reading `bytes`, which outlive the opening; `name` is
// kept for messages.
void OpenForReadingBytes(TextFile& file, std::string_view bytes,
                         std::string_view name);
// Opens `file` for writing into `sink` in place of a file of the system:
// its buffer holds the bytes until it is full or passed on; `name` is kept
// for messages.
void OpenForWritingTo(TextFile& file, ByteSink sink, std::string_view name);
// Creates or empties `name` for writing; the empty name takes standard
// output with the pass-on flag.
void CreateForWriting(TextFile& file, std::string_view name);
// The first half of CreateForWriting: opens `name` for writing, creating it
// when missing but never emptying it, so that the caller can learn from the
// handle which file it has before it empties it with EmptyOpenFile.
void OpenForWriting(TextFile& file, std::string_view name);
// Makes `file` write into `handle`, a file open for writing that it owns
// from now on; `name` is kept for messages.
void WriteIntoHandle(TextFile& file, int handle, std::string_view name);
// Cuts the regular file that `file` writes to 0 bytes through its handle (a
// device, a FIFO and standard output stay as they are); a failed cut closes
// the file and leaves its code pending, as a failed open does.
void EmptyOpenFile(TextFile& file);
// Makes `copy` read the regular file that `source` is reading, from its
// first byte, through the same handle and without moving its offset;
// false, with `copy` closed, when `source` reads no regular file (a FIFO or
// a device cannot be read twice). Closing `copy` leaves the handle open.
bool ReadAgainFromStart(const TextFile& source, TextFile& copy);
// ReadAgainFromStart through a duplicate of the handle, which `copy` owns
// and closing it closes: the copy can be read on another thread, whatever
// becomes of `source`. False also when no handle is left.
bool ReadAgainOnOwnHandle(const TextFile& source, TextFile& copy);
// Makes the positional `file` read from byte `begin` of its file and end
// before byte `end`, as if the file held those bytes alone: a line cut by
// `end` is the last line. Offsets stay the file's own (NextByteOffset).
void ReadBetween(TextFile& file, int64_t begin, int64_t end);
// The name a note on standard error gives `file`: the path it was opened
// at, or its name when it has none.
std::string_view NoteName(const TextFile& file);
// Passes on buffered bytes, closes the handle (never a standard one).
void CloseTextFile(TextFile& file);

// Takes the next line as a view into the file's buffer, valid until the
// file is read again: at most 255 bytes, the rest of a longer line skipped
// up to its line end (`line_cut` tells), the line end not included. A line
// that runs to the end of the file's bytes sets `unended`. False, with the
// empty line, when nothing could be read (an error pends, or the file is
// not open for reading). Every line of a file is read
// here, or taken by the quick paths of platform/line_view.h as this would.
bool TakeLine(TextFile& file, std::string_view& line);
// TakeLine into `line`.
void ReadLine(TextFile& file, Str255& line);
// Takes the `n` bytes at the next unread byte as the line when a line end
// stands right behind them among the buffered bytes (a CR with the next
// byte too, to tell CR LF from CR alone); false, having consumed nothing,
// otherwise. The bytes hold no line end of their own and `n` is at most
// kLineLimit.
inline bool TakeLineOfLength(TextFile& file, int n, std::string_view& line) {
  const char* p = file.buffer + file.pos;
  const int avail = file.fill - file.pos;
  if (n >= avail) return false;
  int skip = 1;
  if (p[n] == '\r') {
    if (n + 1 >= avail) return false;
    if (p[n + 1] == '\n') skip = 2;
  } else if (p[n] != '\n') {
    return false;
  }
  file.line_cut = false;
  file.pos += n + skip;
  line = std::string_view(p, static_cast<size_t>(n));
  return true;
}
// Takes the next line, of at most 255 bytes, when its line end lies among
// the buffered bytes, by one scan sixteen bytes at a time; false, having
// consumed nothing, for any other. The file is open for reading and no
// error pends. A line end found among the buffered bytes always stands
// before a byte 26, which ends the buffer.
inline bool TakeBufferedLine(TextFile& file, std::string_view& line) {
  // The buffer has room for the scan past its last byte; a line end among
  // the stale bytes past the fill is refused by TakeLineOfLength.
  const int n = LineEndWithin(file.buffer + file.pos, kLineScan);
  return n >= 0 && TakeLineOfLength(file, n, line);
}
// Moves the unread bytes of the buffer to its front and reads up to
// `read_size` more behind them, cut just behind a byte 26, which is never
// consumed; false when none came: the file's end, its byte 26 already
// read, or a failed read, noted on the file.
bool ReadMore(TextFile& file);
// True at the end of the file, before a byte 26, or while an error pends.
bool AtEndOfFile(TextFile& file);
// How many bytes of the file stand before the next unread byte.
int64_t NextByteOffset(const TextFile& file);
// Reads up to `n` bytes of the file's handle from `offset` on, without
// moving the file; a failure is noted as a failed read of the file. Gives
// the byte count, or minus the error code.
int64_t ReadBytesAt(TextFile& file, char* bytes, size_t n, int64_t offset);
// Notes a failed read of the file: `code` becomes its failure, if it has
// none, and the pending error.
void MarkReadFailed(TextFile& file, int32_t code);

// Writes `text`, preceded by spaces up to `width` when it is shorter.
void WriteText(TextFile& file, std::string_view text, int width = 0);
// Writes one byte, preceded by width - 1 spaces.
void WriteByte(TextFile& file, char byte, int width = 0);
// Writes the decimal text of `value` in a field of `width`.
void WriteInteger(TextFile& file, int64_t value, int width = 0);
// Writes `value` with `decimals` decimals in a field of `width`.
void WriteFixed(TextFile& file, double value, int width, int decimals);
// Writes CR LF.
void WriteLineEnd(TextFile& file);
// Passes buffered bytes of a writing file to the system now.
void FlushTextFile(TextFile& file);

}  // namespace quill
