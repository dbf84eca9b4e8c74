// Whether a file changed while it was read: its size and the time of its
// last write, taken through its open handle before the first read and again
// after the last, as tar does.
#pragma once

#include <cstdint>

#include "platform/file_system.h"

namespace quill {

// What is kept of a regular file to tell later whether it changed.
struct FileStamp {
  bool taken = false;  // a regular file whose status could be had
  int64_t size = 0;
  int64_t modified = 0;
  int64_t modified_ns = 0;
};

// The stamp of the file open as `handle`; not taken for a FIFO or a device,
// which have no contents to change, or when its status cannot be had.
FileStamp TakeFileStamp(FileSystem& files, int handle);

// True when the file open as `handle` has another size or time of last
// write than `before` holds, or its status can no longer be had; false for
// a stamp not taken.
bool ChangedSince(FileSystem& files, int handle, const FileStamp& before);

}  // namespace quill
