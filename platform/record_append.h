// Appending one record to a file that several runs may share at the same
// time: under an exclusive lock, in one write, and undone when it fails, so
// that every run's record arrives whole and a failed one leaves no trace.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file_system.h"

namespace quill {

// Opens `name` for appending, creating it when it does not exist and never
// emptying it. A directory, a file without write permission and a FIFO
// without a reader are refused. Gives 0 and the handle in `handle`, or the
// error code.
int32_t OpenForRecords(FileSystem& files, std::string_view name, int& handle);

// Called once a record is in, for a regular file while the termination
// signals are still held.
using OnRecordIn = void (*)();

// What AppendRecord gives when the file has lost its last name (it was
// removed while this run waited for its lock).
inline constexpr int32_t kRecordFileGone = -100;

// Appends `bytes` to the file of `handle` in one write, holding an exclusive
// lock from before the cut of a byte 26 among the file's last 128 bytes to
// after the write. When the write fails or falls short, a regular file is
// given back its earlier size and bytes. Once the lock is taken, the cut,
// the write and any give-back happen with the termination signals held, so
// that none of them is left half done. 0 or the error code.
int32_t AppendRecord(FileSystem& files, int handle, std::string_view bytes,
                     OnRecordIn on_in = nullptr);

}  // namespace quill
