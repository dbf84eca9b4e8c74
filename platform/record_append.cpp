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

// Writes `n` bytes at `offset` in as many writes as it takes; 0, or the
// error code of the write that failed (EIO for one that took nothing).
// `written` counts the bytes that went in.
int32_t WriteAllAt(FileSystem& files, int handle, const char* bytes, size_t n,
                   int64_t offset, int64_t& written) {
  written = 0;
  while (static_cast<size_t>(written) < n) {
    const int64_t put =
        files.WriteAt(handle, bytes + written, n - static_cast<size_t>(written),
                      offset + written);
    if (put < 0) return static_cast<int32_t>(-put);
    if (put == 0) return EIO;
    written += put;
  }
  return 0;
}

// The file's end as it was before a record went in: its `size`, and the
// bytes from `start` on.
struct OldEnd {
  int64_t size = 0;
  int64_t start = 0;
  int64_t got = 0;  // bytes of `tail`
  char tail[kAppendScan];
};

// Puts back what a failed record went over: the `written` bytes from `at`
// on get the old bytes again where there were any, the file its old size,
// and then every byte from `at` to that size is read back and compared.
// True when the file is as it was.
bool GiveBack(FileSystem& files, int handle, const OldEnd& old, int64_t at,
              int64_t written) {
  const int64_t old_after = old.size - at;
  const int64_t over = written < old_after ? written : old_after;
  const char* was = old.tail + (at - old.start);
  bool whole = true;
  if (over > 0) {
    int64_t put = 0;
    whole =
        WriteAllAt(files, handle, was, static_cast<size_t>(over), at, put) == 0;
  }
  FileStatus status;
  if (files.StatHandle(handle, status) != 0) return false;
  if (status.size != old.size && files.Truncate(handle, old.size) != 0) {
    whole = false;
  }
  if (files.StatHandle(handle, status) != 0 || status.size != old.size) {
    return false;
  }
  char now[kAppendScan];
  const int64_t back =
      old_after > 0
          ? files.ReadAt(handle, now, static_cast<size_t>(old_after), at)
          : 0;
  return whole && back == old_after &&
         std::memcmp(now, was, static_cast<size_t>(old_after)) == 0;
}

// Holds the termination signals of the calling thread for its lifetime.
struct HeldSignals {
  HeldSignals() { HoldTerminationSignals(true); }
  ~HeldSignals() { HoldTerminationSignals(false); }
};

// Appends to the regular file of `handle`, locked, while no termination
// signal can end the process half way.
int32_t AppendHeld(FileSystem& files, int handle, int64_t size,
                   std::string_view bytes, OnRecordIn on_in, bool* given_back) {
  // The record goes over the file's first byte 26 among its last bytes, or
  // after its end; the bytes it goes over are kept to give back on failure.
  OldEnd old;
  old.size = size;
  old.start = size > kAppendScan ? size - kAppendScan : 0;
  old.got = files.ReadAt(handle, old.tail,
                         static_cast<size_t>(size - old.start), old.start);
  if (old.got < 0) return static_cast<int32_t>(-old.got);
  if (old.got != size - old.start) return EIO;
  int64_t at = size;
  const void* eof =
      std::memchr(old.tail, kEndOfFileByte, static_cast<size_t>(old.got));
  if (eof != nullptr)
    at = old.start + (static_cast<const char*>(eof) - old.tail);
  int64_t written = 0;
  int32_t code =
      WriteAllAt(files, handle, bytes.data(), bytes.size(), at, written);
  // Only now, with every new byte in, what followed the byte 26 is cut.
  const int64_t end = at + static_cast<int64_t>(bytes.size());
  if (code == 0 && end < size) code = files.Truncate(handle, end);
  if (code != 0) {
    const bool whole = GiveBack(files, handle, old, at, written);
    if (given_back != nullptr) *given_back = whole;
  } else if (on_in != nullptr) {
    on_in();
  }
  return code;
}

}  // namespace

int32_t OpenForRecords(FileSystem& files, std::string_view name, int& handle) {
  return OpenByName(files, name, OpenMode::kUpdate, handle);
}

int32_t CreateForRecords(FileSystem& files, std::string_view name, int& handle,
                         bool& created) {
  created = true;
  int32_t code = OpenByName(files, name, OpenMode::kCreateNew, handle);
  if (code != EEXIST) return code;
  created = false;
  return OpenByName(files, name, OpenMode::kUpdateNoLink, handle);
}

int32_t AppendRecord(FileSystem& files, int handle, std::string_view bytes,
                     OnRecordIn on_in, bool* given_back) {
  if (given_back != nullptr) *given_back = true;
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
  return AppendHeld(files, handle, status.size, bytes, on_in, given_back);
}

}  // namespace quill
