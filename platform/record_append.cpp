#include "platform/record_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file_names.h"

namespace quill {
namespace {

// The byte that ends a file wherever it stands, and how far back from the
// end an append looks for it.
constexpr char kEndOfFileByte = 26;
constexpr off_t kAppendScan = 128;

int32_t ErrorCode() { return errno ? errno : EIO; }

// Holds an exclusive flock on a descriptor for its lifetime. A file system
// that cannot lock still gets the record.
struct ExclusiveLock {
  explicit ExclusiveLock(int fd) : fd(fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~ExclusiveLock() { ::flock(fd, LOCK_UN); }
  int fd;
};

// Writes `bytes` with one write; 0, or the error code (ENOSPC for a write
// that fell short).
int32_t WriteOnce(int fd, const char* bytes, size_t n) {
  ssize_t written;
  do {
    written = ::write(fd, bytes, n);
  } while (written < 0 && errno == EINTR);
  if (written < 0) return ErrorCode();
  return static_cast<size_t>(written) == n ? 0 : ENOSPC;
}

}  // namespace

int32_t OpenForRecords(std::string_view name, int& fd) {
  fd = -1;
  std::string path = ResolvePath(name);
  if (int32_t refusal = WriteRefusal(path); refusal != 0) return refusal;
  struct stat st;
  // A FIFO is opened write-only and non-blocking, so that one without a
  // reader is refused instead of waiting; a file is opened for reading too,
  // for the byte 26 among its last bytes.
  bool fifo = ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  int flags = fifo ? O_WRONLY | O_NONBLOCK : O_RDWR | O_APPEND | O_CREAT;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return ErrorCode();
  if (fifo) ::fcntl(fd, F_SETFL, 0);
  return 0;
}

int32_t AppendRecord(int fd, std::string_view bytes) {
  ExclusiveLock lock(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) return ErrorCode();
  if (!S_ISREG(st.st_mode)) return WriteOnce(fd, bytes.data(), bytes.size());

  // The file's last bytes, cut before their first byte 26; the cut-off
  // bytes are kept to give back on failure.
  const off_t size = st.st_size;
  const off_t start = size > kAppendScan ? size - kAppendScan : 0;
  char tail[kAppendScan];
  ssize_t got = ::pread(fd, tail, static_cast<size_t>(size - start), start);
  if (got < 0) return ErrorCode();
  off_t end = size;
  const void* eof = std::memchr(tail, kEndOfFileByte, static_cast<size_t>(got));
  if (eof != nullptr) {
    end = start + (static_cast<const char*>(eof) - tail);
    if (::ftruncate(fd, end) != 0) return ErrorCode();
  }
  int32_t code = WriteOnce(fd, bytes.data(), bytes.size());
  if (code != 0) {
    // Back to the bytes the file had: its size after the cut, then the
    // cut-off bytes written again where they stood.
    if (::ftruncate(fd, end) == 0 && end < size) {
      WriteOnce(fd, tail + (end - start), static_cast<size_t>(size - end));
    }
  }
  return code;
}

}  // namespace quill
