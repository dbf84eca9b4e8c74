// Appending one record to a file that several runs may share at the same
// time: under an exclusive lock, written over the file's end in place, and
// undone when it fails, so that every run's record arrives whole, a failed
// one leaves the file byte for byte as it was, and the file is never
// shorter than before until the record is in.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file_system.h"

namespace quill {

// Opens the existing file `name` for records, never creating, emptying or
// cutting it. A directory, a file without write permission and a FIFO
// without a reader are refused. Gives 0 and the handle in `handle`, or the
// error code (ENOENT when there is no such file).
int32_t OpenForRecords(FileSystem& files, std::string_view name, int& handle);

// Makes the file `name` for its first record: a new regular file created
// by this call (`created` then says so). When the name has come to exist
// meanwhile, the existing file is opened as OpenForRecords does, but never
// through a name that is itself a symbolic link. 0 and the handle, or the
// error code.
int32_t CreateForRecords(FileSystem& files, std::string_view name, int& handle,
                         bool& created);

// Called once a record is in, for a regular file while the termination
// signals are still held.
using OnRecordIn = void (*)();

// What AppendRecord gives when the file has lost its last name (it was
// removed while this run waited for its lock).
inline constexpr int32_t kRecordFileGone = -100;

// Appends `bytes` to the file of `handle`, holding an exclusive lock from
// before the file is read to after the write. In a regular file the record
// is written in place from the first byte 26 among the file's last 128
// bytes (or from its end), and only when all of it is written is the file
// cut behind it. When a write or the cut fails, the bytes the record went
// over are written back where they stood and the file is given its earlier
// size again, then read back: `given_back`, when given, is set false when
// that did not restore every byte. Once the lock is taken, all of it
// happens with the termination signals held, so that none of it is left
// half done. 0 or the error code.
int32_t AppendRecord(FileSystem& files, int handle, std::string_view bytes,
                     OnRecordIn on_in = nullptr, bool* given_back = nullptr);

}  // namespace quill
