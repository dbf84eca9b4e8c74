// What quill asks of the system about files, behind one small interface:
// the real POSIX file system (SystemFiles), or files held in memory
// (testing/memory_files.h) for tests. Everything above it (text files,
// names matched ignoring case, identity, stamps, the record append) is
// built on these calls alone. A handle is a small integer; 0, 1 and 2 are
// standard input, output and error. Every call gives 0 or an errno code,
// a read or write its byte count or minus the errno code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

// The identity of an existing file: two names are one file when their ids
// are equal.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
};

// True when both ids name one file.
inline bool SameFile(const FileId& a, const FileId& b) {
  return a.device == b.device && a.inode == b.inode;
}

// The standard handles.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// What kind of file a name or handle stands for.
enum class FileKind : uint8_t { kRegular, kDirectory, kFifo, kDevice, kOther };

// What quill needs to know of an existing file.
struct FileStatus {
  FileKind kind = FileKind::kRegular;
  FileId id;
  int64_t size = 0;             // bytes, for a regular file
  int64_t modified = 0;         // the last write, in seconds since 1970 (UTC)
  int64_t modified_ns = 0;      // and the nanoseconds within that second
  bool owner_writable = true;   // the mode's owner-write bit
  uint32_t permissions = 0644;  // the mode's permission bits (07777)
  int64_t links = 1;            // names the file has; 0 once all are removed
};

// How a file is opened.
enum class OpenMode : uint8_t {
  kRead,        // reading; a FIFO's opening waits for its writer
  kReadNoWait,  // reading; a FIFO's opening does not wait
  kReadWrite,   // reading and writing, without waiting (to ask whether it may)
  // Writing, created when missing and never emptied: the caller learns
  // which file it has from the handle before it cuts it (Truncate). A FIFO
  // without a reader is refused at once.
  kWrite,
  // Appending, created when missing and never emptied; a regular file is
  // open for reading too, a FIFO without a reader is refused at once.
  kAppend,
  // Reading and writing a regular file that this call creates; EEXIST when
  // the name already exists, whatever it names (a link too).
  kCreateNew,
  // Reading and writing an existing file, never created, emptied or
  // appended to by the system (the caller writes at offsets); a FIFO is
  // opened for writing only and refused at once without a reader.
  kUpdate,
  // kUpdate, refused (ELOOP) when the name itself is a symbolic link.
  kUpdateNoLink,
};

// The calls quill makes of a file system.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The status of the file that `path` names, following links.
  virtual int32_t StatPath(const std::string& path, FileStatus& status) = 0;
  // Whether this process may read (`read`) and write (`write`) `path`.
  virtual int32_t Access(const std::string& path, bool read, bool write) = 0;
  // The names in directory `dir` ("" for the current one), "." and ".."
  // left out, in no particular order.
  virtual int32_t ListDirectory(const std::string& dir,
                                std::vector<std::string>& names) = 0;

  // Opens `path` in `mode`; a directory is refused with EISDIR.
  virtual int32_t Open(const std::string& path, OpenMode mode, int& handle) = 0;
  // The status of the file open as `handle`.
  virtual int32_t StatHandle(int handle, FileStatus& status) = 0;
  // Reads up to `n` bytes at the handle's position and moves it on.
  virtual int64_t Read(int handle, char* bytes, size_t n) = 0;
  // Reads up to `n` bytes at `offset`, leaving the position alone; several
  // threads may do so at once.
  virtual int64_t ReadAt(int handle, char* bytes, size_t n, int64_t offset) = 0;
  // Writes up to `n` bytes (at the end, for a file opened to append).
  virtual int64_t Write(int handle, const char* bytes, size_t n) = 0;
  // Writes up to `n` bytes at `offset`, leaving the position alone.
  virtual int64_t WriteAt(int handle, const char* bytes, size_t n,
                          int64_t offset) = 0;
  // Cuts or extends the file open as `handle` to `size` bytes.
  virtual int32_t Truncate(int handle, int64_t size) = 0;
  // Waits for an exclusive lock on the file, which other processes
  // respect, held until Unlock or Close; the handle that holds it gets it
  // again at once, and a file system that cannot lock grants it at once.
  virtual void Lock(int handle) = 0;
  // Gives the lock of Lock back.
  virtual void Unlock(int handle) = 0;
  // A second handle on the same open file, which stays open when the
  // first is closed.
  virtual int32_t Duplicate(int handle, int& copy) = 0;
  // Closes the handle.
  virtual int32_t Close(int handle) = 0;
  // Takes the name `path` away from its file, as unlink does; handles open
  // on the file go on with it.
  virtual int32_t Unlink(const std::string& path) = 0;
  // Gives the file named `from` the name `to` in one step, replacing what
  // `to` named (a link itself, never its target), as rename does.
  virtual int32_t Rename(const std::string& from, const std::string& to) = 0;
  // Sets the permission bits (07777) of the file open as `handle`.
  virtual int32_t SetPermissions(int handle, uint32_t permissions) = 0;
  // The path of the file that `path` names with every symbolic link on the
  // way followed, as realpath gives it.
  virtual int32_t FollowLinks(const std::string& path, std::string& real) = 0;
};

// The real file system of this process.
FileSystem& SystemFiles();

// Writes all of `bytes` to `handle`, in as many writes as it takes: 0, or
// the error code of the write that failed (EIO for one that took nothing).
int32_t WriteAll(FileSystem& files, int handle, std::string_view bytes);

}  // namespace quill
