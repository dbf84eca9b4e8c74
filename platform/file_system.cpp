/*
 * Carries out the FileSystem calls on POSIX and turns their outcomes into the interface's error
 * codes. Opening picks its flags from the mode and, for some modes, from whether the name is a
 * FIFO; the descriptor it gives serves the other handle calls until Close. The one shared object
 * keeps no state, as positions and locks live in the kernel. WriteAll works on top of any
 * FileSystem.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace quill {
namespace {

// Must follow the failed call at once, before another changes errno. An errno of 0 becomes EIO,
// since 0 would tell the caller of success.
int32_t ErrorCode() { return errno ? errno : EIO; }

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::kDevice;
  return FileKind::kOther;
}

void Fill(const struct stat& st, FileStatus& status) {
  status.kind = KindOf(st.st_mode);
  status.id.device = static_cast<uint64_t>(st.st_dev);
  status.id.inode = static_cast<uint64_t>(st.st_ino);
  status.size = static_cast<int64_t>(st.st_size);
  status.modified = static_cast<int64_t>(st.st_mtime);
  status.modified_ns = static_cast<int64_t>(st.st_mtim.tv_nsec);
  status.owner_writable = (st.st_mode & S_IWUSR) != 0;
  // Drops the file type bits, so mode 0100644 gives 0644; the set-id and sticky bits stay.
  status.permissions = static_cast<uint32_t>(st.st_mode & 07777);
  status.links = static_cast<int64_t>(st.st_nlink);
}

int OpenFlags(OpenMode mode, bool fifo) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kReadNoWait:
      return O_RDONLY | O_NONBLOCK;
    case OpenMode::kReadWrite:
      return O_RDWR | O_NONBLOCK;
    case OpenMode::kWrite:
      return O_WRONLY | O_CREAT | O_NONBLOCK;
    case OpenMode::kAppend:
      // A FIFO is opened write-only, so that one without a reader is
      // refused instead of waiting.
      return fifo ? O_WRONLY | O_NONBLOCK : O_RDWR | O_APPEND | O_CREAT;
    case OpenMode::kCreateNew:
      return O_RDWR | O_CREAT | O_EXCL;
    case OpenMode::kUpdate:
      // Without O_APPEND, because on Linux pwrite to a file opened with it adds at the end
      // whatever the offset, which would defeat WriteAt.
      return fifo ? O_WRONLY | O_NONBLOCK : O_RDWR;
    case OpenMode::kUpdateNoLink:
      return fifo ? O_WRONLY | O_NONBLOCK | O_NOFOLLOW : O_RDWR | O_NOFOLLOW;
  }
  return O_RDONLY;
}

// The file system of this process, through the POSIX calls.
class PosixFiles final : public FileSystem {
 public:
  int32_t StatPath(const std::string& path, FileStatus& status) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return ErrorCode();
    Fill(st, status);
    return 0;
  }

  int32_t Access(const std::string& path, bool read, bool write) override {
    int how = (read ? R_OK : 0) | (write ? W_OK : 0);
    // AT_EACCESS asks about the effective user, whose rights open goes by, not the real one. With
    // neither right asked for, the file need just exist.
    return ::faccessat(AT_FDCWD, path.c_str(), how ? how : F_OK, AT_EACCESS) ==
                   0
               ? 0
               : ErrorCode();
  }

  int32_t ListDirectory(const std::string& dir,
                        std::vector<std::string>& names) override {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return ErrorCode();
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    return 0;
  }

  int32_t Open(const std::string& path, OpenMode mode, int& handle) override {
    handle = -1;
    struct stat st;
    const bool may_be_fifo = mode == OpenMode::kAppend ||
                             mode == OpenMode::kUpdate ||
                             mode == OpenMode::kUpdateNoLink;
    // Looked up before opening because the flags depend on it; a missing name counts as no FIFO.
    bool fifo =
        may_be_fifo && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    int flags = OpenFlags(mode, fifo);
    int fd;
    do {
      fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return ErrorCode();
    // Reads and writes block again once the file is open.
    if (flags & O_NONBLOCK) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // A directory opens for reading without error, so it has to be found and refused here, while
    // `handle` is still -1.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return EISDIR;
    }
    handle = fd;
    return 0;
  }

  int32_t StatHandle(int handle, FileStatus& status) override {
    struct stat st;
    if (::fstat(handle, &st) != 0) return ErrorCode();
    Fill(st, status);
    return 0;
  }

  // A call that a signal interrupts before it read anything starts again. An error comes back
  // negated, as -EBADF for a bad handle, so it cannot be taken for a count.
  int64_t Read(int handle, char* bytes, size_t n) override {
    for (;;) {
      ssize_t got = ::read(handle, bytes, n);
      if (got >= 0) return got;
      if (errno != EINTR) return -ErrorCode();
    }
  }

  int64_t ReadAt(int handle, char* bytes, size_t n, int64_t offset) override {
    for (;;) {
      ssize_t got = ::pread(handle, bytes, n, static_cast<off_t>(offset));
      if (got >= 0) return got;
      if (errno != EINTR) return -ErrorCode();
    }
  }

  int64_t Write(int handle, const char* bytes, size_t n) override {
    for (;;) {
      ssize_t put = ::write(handle, bytes, n);
      if (put >= 0) return put;
      if (errno != EINTR) return -ErrorCode();
    }
  }

  int64_t WriteAt(int handle, const char* bytes, size_t n,
                  int64_t offset) override {
    for (;;) {
      ssize_t put = ::pwrite(handle, bytes, n, static_cast<off_t>(offset));
      if (put >= 0) return put;
      if (errno != EINTR) return -ErrorCode();
    }
  }

  int32_t Truncate(int handle, int64_t size) override {
    return ::ftruncate(handle, static_cast<off_t>(size)) == 0 ? 0 : ErrorCode();
  }

  // The lock belongs to the open file, not the number: a handle from Duplicate shares it, and
  // unlocking either frees it, while a separate opening of the same file has to wait, even in this
  // process.
  void Lock(int handle) override {
    // A file system that cannot lock still gets the record.
    while (::flock(handle, LOCK_EX) != 0 && errno == EINTR) {
    }
  }

  void Unlock(int handle) override { ::flock(handle, LOCK_UN); }

  int32_t Duplicate(int handle, int& copy) override {
    // A plain dup would leave the copy open across exec. Both handles share one position.
    copy = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    return copy >= 0 ? 0 : ErrorCode();
  }

  int32_t Close(int handle) override {
    // Not repeated on EINTR: Linux has freed the descriptor by then, and a second close could hit
    // a file another thread has just opened.
    return ::close(handle) == 0 ? 0 : ErrorCode();
  }

  int32_t Unlink(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 ? 0 : ErrorCode();
  }

  int32_t Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : ErrorCode();
  }

  int32_t SetPermissions(int handle, uint32_t permissions) override {
    return ::fchmod(handle, static_cast<mode_t>(permissions & 07777)) == 0
               ? 0
               : ErrorCode();
  }

  int32_t FollowLinks(const std::string& path, std::string& real) override {
    // Given a null buffer, realpath allocates the result, which must be freed once copied.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return ErrorCode();
    real = resolved;
    ::free(resolved);
    return 0;
  }
};

}  // namespace

FileSystem& SystemFiles() {
  static PosixFiles files;
  return files;
}

// Each round drops what was taken: if 6 of 10 bytes go out, the next write starts at the seventh
// with 4 left. Empty `bytes` makes no write.
int32_t WriteAll(FileSystem& files, int handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const int64_t put = files.Write(handle, bytes.data(), bytes.size());
    if (put < 0) return static_cast<int32_t>(-put);
    // A write that takes nothing would otherwise repeat for ever.
    if (put == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return 0;
}

}  // namespace quill
