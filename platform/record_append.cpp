#include "platform/record_append.h"

#include <cerrno>
#include <cstring>

#include "platform/file_names.h"
#include "platform/process.h"
#include "platform/text_file.h"

namespace quill {
namespace {

// How far back from the end an append looks for the end-of-file byte.
constexpr int64_t kAppendScan = 128;

// Holds the exclusive lock of a handle for its lifetime.
struct ExclusiveLock {
  ExclusiveLock(FileSystem& files, int handle) : files(files), handle(handle) {
    files.Lock(handle);
  }
  ~ExclusiveLock() { files.Unlock(handle); }
  FileSystem& files;
  int handle;
};

// Writes `bytes` with one write; 0, or the error code (ENOSPC for a write
// that fell short).
int32_t WriteOnce(FileSystem& files, int handle, const char* bytes, size_t n) {
  int64_t written = files.Write(handle, bytes, n);
  if (written < 0) return static_cast<int32_t>(-written);
  return static_cast<size_t>(written) == n ? 0 : ENOSPC;
}

// Holds the termination signals of the calling thread for its lifetime.
struct HeldSignals {
  HeldSignals() { HoldTerminationSignals(true); }
  ~HeldSignals() { HoldTerminationSignals(false); }
};

// Appends to the regular file of `handle`, locked, while no termination
// signal can end the process half way.
int32_t AppendHeld(FileSystem& files, int handle, int64_t size,
                   std::string_view bytes, OnRecordIn on_in) {
  // The file's last bytes, cut before their first byte 26; the cut-off
  // bytes are kept to give back on failure.
  const int64_t start = size > kAppendScan ? size - kAppendScan : 0;
  char tail[kAppendScan];
  int64_t got =
      files.ReadAt(handle, tail, static_cast<size_t>(size - start), start);
  if (got < 0) return static_cast<int32_t>(-got);
  int64_t end = size;
  const void* eof = std::memchr(tail, kEndOfFileByte, static_cast<size_t>(got));
  if (eof != nullptr) {
    end = start + (static_cast<const char*>(eof) - tail);
    if (int32_t code = files.Truncate(handle, end); code != 0) return code;
  }
  int32_t code = WriteOnce(files, handle, bytes.data(), bytes.size());
  if (code != 0) {
    // Back to the bytes the file had: its size after the cut, then the
    // cut-off bytes written again where they stood.
    if (files.Truncate(handle, end) == 0 && end < size) {
      WriteOnce(files, handle, tail + (end - start),
                static_cast<size_t>(size - end));
    }
  } else if (on_in != nullptr) {
    on_in();
  }
  return code;
}

}  // namespace

int32_t OpenForRecords(FileSystem& files, std::string_view name, int& handle) {
  return OpenByName(files, name, OpenMode::kAppend, handle);
}

int32_t AppendRecord(FileSystem& files, int handle, std::string_view bytes,
                     OnRecordIn on_in) {
  // The wait for the lock can still be interrupted; what follows cannot.
  ExclusiveLock lock(files, handle);
  FileStatus status;
  if (int32_t code = files.StatHandle(handle, status); code != 0) return code;
  if (status.kind != FileKind::kRegular) {
    int32_t code = WriteOnce(files, handle, bytes.data(), bytes.size());
    if (code == 0 && on_in != nullptr) on_in();
    return code;
  }
  // The file lost its last name while this run waited for the lock (the
  // run that created it took it back): a record here would be lost.
  if (status.links == 0) return kRecordFileGone;
  HeldSignals held;
  return AppendHeld(files, handle, status.size, bytes, on_in);
}

}  // namespace quill
