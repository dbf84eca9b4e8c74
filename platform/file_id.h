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

}  // namespace quill
