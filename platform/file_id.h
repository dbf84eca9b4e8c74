// Which files are one and the same: names compared by the file they resolve
// to (device and inode), so that no input of a run is ever written over.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace quill {

// Finds the file that `name` resolves to; false when the name is empty or
// names no existing file.
bool FileIdOf(FileSystem& files, std::string_view name, FileId& id);

// True when `name` resolves to an existing file that is one of `ids`.
bool IsOneOf(FileSystem& files, std::string_view name,
             const std::vector<FileId>& ids);

}  // namespace quill
