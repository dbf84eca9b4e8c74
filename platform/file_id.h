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

// Learns the identity of the file that `name` resolves to: 0 with `id`
// filled, ENOENT when the name is empty or surely names no file, or the
// code that kept the identity from being learnt (a directory that could not
// be listed, a status refused), so that a caller can fail closed.
int32_t LearnFileId(FileSystem& files, std::string_view name, FileId& id);

// The identity of the file open as `handle`: 0 with `id` filled, or the
// code.
int32_t HandleFileId(FileSystem& files, int handle, FileId& id);

// True when `id` is one of `ids`.
bool IsAmong(const FileId& id, const std::vector<FileId>& ids);

// True when `name` resolves to an existing file that is one of `ids`.
bool IsOneOf(FileSystem& files, std::string_view name,
             const std::vector<FileId>& ids);

}  // namespace quill
