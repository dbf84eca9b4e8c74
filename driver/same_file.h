// Which files are one and the same: names compared by the file they resolve
// to (device and inode), so that no input of a run is ever written over.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quill {

// The identity of an existing file.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
};

// Finds the file that `name` resolves to; false when the name is empty or
// names no existing file.
bool FileIdOf(std::string_view name, FileId& id);

// True when `name` resolves to an existing file that is one of `files`.
bool IsOneOf(std::string_view name, const std::vector<FileId>& files);

// The configuration file named `config_name` and every existing file that
// its OLDPOINTLIST, NEWPOINTLIST and SYSOPLIST lines before COMPLETE. name,
// found by reading it once more by its own rules; the existing files of its
// STATFILE lines go into `stat_files`. Only a plain file is read again (a
// FIFO cannot be); the pending error is left as it was.
std::vector<FileId> InputFilesOf(std::string_view config_name,
                                 std::vector<FileId>& stat_files);

}  // namespace quill
