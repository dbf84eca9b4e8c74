// A file system held in memory, for tests and fuzzing: regular files and
// directories under plain path strings, standard input, output and error
// as strings, and the faults a real disk can show (a failing read, a full
// disk, a file without write permission, a file that fails its writes) on
// request. Safe to use from
// several threads at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace quill {

// Files in memory behind the FileSystem calls.
class MemoryFiles final : public FileSystem {
 public:
  MemoryFiles();
  ~MemoryFiles() override;

  // Makes `path` a regular file holding `bytes`; an existing file keeps its
  // identity and gets the bytes, its parent directories come into being.
  void Put(std::string_view path, std::string_view bytes);
  // The bytes of the file `path`, or "<missing>" when there is none.
  std::string Get(std::string_view path) const;
  // True when `path` is a file or a directory.
  bool Exists(std::string_view path) const;
  // Makes `path` a directory, with its parents.
  void MakeDirectory(std::string_view path);
  // Makes `name` a second name of the existing file `path` (a hard link).
  void Link(std::string_view path, std::string_view name);
  // Takes away the name `path` of a file, as unlink does: handles open on
  // the file go on reading it, and a Put under the name makes a new file.
  void Remove(std::string_view path);
  // Clears or sets the owner-write bit of `path`; without it the file
  // cannot be opened for writing.
  void SetWritable(std::string_view path, bool writable);
  // Sets the time of the last write of `path`, in seconds since 1970.
  void SetModified(std::string_view path, int64_t seconds);
  // Makes every read of `path` past its first `good_bytes` fail with
  // `error`, once `spared_reads` more reads of it have gone by unharmed.
  void FailReadsAfter(std::string_view path, int64_t good_bytes, int32_t error,
                      int64_t spared_reads = 0);
  // How many reads of `path` there have been, through any handle.
  int64_t ReadsOf(std::string_view path) const;
  // How many bytes the reads of `path` have given, through any handle, at
  // offsets or not.
  int64_t BytesReadOf(std::string_view path) const;
  // Makes every write to `path` past its first `good_bytes` fail with
  // `error`: the write that crosses the mark is cut short there, the next
  // one fails, as on a disk that fails for one file while the others go on.
  // For a `path` that names no file yet, the file later made there fails so.
  void FailWritesAfter(std::string_view path, int64_t good_bytes,
                       int32_t error);
  // Makes every write to standard output fail with `error`, as on a full
  // disk or a pipe whose reader is gone.
  void FailStandardOutput(int32_t error);
  // Lets `reads` more reads of `path` (through any handle) see the bytes it
  // holds; from the next one on it holds `bytes`, last written at
  // `modified`, as if another program had written it meanwhile.
  void ChangeAfterReads(std::string_view path, int32_t reads,
                        std::string_view bytes, int64_t modified);
  // Lets all files together grow to `bytes` at most: a write past it is cut
  // short there and the next one fails with ENOSPC, as on a full disk.
  void SetCapacity(int64_t bytes);
  // Makes the next `times` listings of directory `dir` fail with `error`;
  // every listing of it when `times` is left out.
  void FailListing(std::string_view dir, int32_t error, int times = -1);
  // Makes every Open of `path` from now on open the file `other` instead,
  // as a link pointed elsewhere between a lookup of the name and its
  // opening would; a lookup of `path` itself still finds what it names.
  void OpenInstead(std::string_view path, std::string_view other);
  // Makes every creation of a new file in directory `dir` fail with
  // `error`, as in a directory this process may not write.
  void RefuseCreationIn(std::string_view dir, int32_t error);
  // Makes the Rename of a file onto `path` fail with `error`.
  void FailRenameTo(std::string_view path, int32_t error);
  // Makes the next Rename onto `path` followed at once by the creation of a
  // new file `name` holding `bytes`, as another program may make it: when
  // the file the rename replaced is left with no name and no handle, the
  // new file takes its inode number, as a real file system may give it.
  void PutAfterRenameTo(std::string_view path, std::string_view name,
                        std::string_view bytes);
  // Calls `call` with the path inside every creation of a new file, where a
  // signal that comes while the system call runs would be handled.
  void WhileCreating(std::function<void(const std::string&)> call);
  // The names of the files in directory `dir` ("" for the current one).
  std::vector<std::string> Names(std::string_view dir);
  // How many handles are open, the standard ones left out.
  int OpenHandles() const;
  // How many bytes the reads at offsets (ReadAt) have given so far.
  int64_t BytesReadAt() const;

  std::string standard_input;   // what handle 0 reads
  std::string standard_output;  // what handle 1 received
  std::string standard_error;   // what handle 2 received

  int32_t StatPath(const std::string& path, FileStatus& status) override;
  int32_t Access(const std::string& path, bool read, bool write) override;
  int32_t ListDirectory(const std::string& dir,
                        std::vector<std::string>& names) override;
  int32_t Open(const std::string& path, OpenMode mode, int& handle) override;
  int32_t StatHandle(int handle, FileStatus& status) override;
  int64_t Read(int handle, char* bytes, size_t n) override;
  int64_t ReadAt(int handle, char* bytes, size_t n, int64_t offset) override;
  int64_t Write(int handle, const char* bytes, size_t n) override;
  int64_t WriteAt(int handle, const char* bytes, size_t n,
                  int64_t offset) override;
  int32_t Truncate(int handle, int64_t size) override;
  void Lock(int handle) override;
  void Unlock(int handle) override;
  int32_t Duplicate(int handle, int& copy) override;
  int32_t Close(int handle) override;
  int32_t Unlink(const std::string& path) override;
  int32_t Rename(const std::string& from, const std::string& to) override;
  int32_t SetPermissions(int handle, uint32_t permissions) override;
  int32_t FollowLinks(const std::string& path, std::string& real) override;

 private:
  struct Node;
  struct OpenFile;
  using NodePtr = std::shared_ptr<Node>;

  static std::string Normal(std::string_view path);
  static FileStatus StatusOf(const Node& node);
  NodePtr Find(const std::string& normal) const;
  NodePtr FindOrMake(const std::string& normal, bool directory);
  OpenFile* HandleOf(int handle);
  int64_t Used() const;
  int64_t Transfer(OpenFile& open, char* bytes, size_t n, int64_t offset);
  int64_t Put(OpenFile& open, const char* bytes, size_t n, int64_t at);
  int32_t RemoveName(const std::string& normal);

  // A listing that fails: its error and how many times more (-1: always).
  struct FailingListing {
    int32_t error = 0;
    int times = 0;
  };

  mutable std::mutex mutex_;
  int64_t bytes_read_at_ = 0;
  std::condition_variable unlocked_;  // a Lock was given back
  std::map<std::string, NodePtr> nodes_;
  std::map<int, std::unique_ptr<OpenFile>> handles_;
  int next_handle_ = 3;
  uint64_t next_inode_ = 1;
  int64_t capacity_ = -1;     // -1: no limit
  int64_t input_at_ = 0;      // the position of handle 0
  int32_t output_error_ = 0;  // what every write to handle 1 fails with
  std::map<std::string, FailingListing> failing_listings_;
  std::map<std::string, std::string> open_instead_;  // see OpenInstead
  std::map<std::string, int32_t> refused_creation_;  // see RefuseCreationIn
  std::map<std::string, int32_t> failing_renames_;   // see FailRenameTo
  // Files still to be made that FailWritesAfter named: their good bytes and
  // error.
  std::map<std::string, std::pair<int64_t, int32_t>> failing_new_files_;
  std::function<void(const std::string&)> while_creating_;  // WhileCreating
  // See PutAfterRenameTo: the target, the new file's name and bytes.
  std::map<std::string, std::pair<std::string, std::string>> put_after_rename_;
};

}  // namespace quill
