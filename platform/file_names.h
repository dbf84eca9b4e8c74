// How a file name from the configuration becomes a path on this system:
// '\' separates directories like '/', and a name that does not exist as
// written is matched against the directory entries ignoring ASCII case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace quill {

// The first directory that could not be listed while a name was matched
// ignoring case, and why.
struct UnlistedDirectory {
  std::string dir;   // as it was asked for; "" is the current directory
  int32_t code = 0;  // 0 when every directory asked for could be listed
};

// The path to open for `name`. When `name` exists as written it is used as
// it stands; otherwise backslashes become '/' and each component is matched
// case-insensitively (an exact match first, else the first case variant in
// byte order). Components without a match stay as written; when one could
// not be matched because its directory could not be listed, `unlisted`
// (when given) says which and why.
std::string ResolvePath(FileSystem& files, std::string_view name,
                        UnlistedDirectory* unlisted = nullptr);

// The name a note on standard error gives the file that `name` names: the
// path it resolves to when an entry is there (a symbolic link to no file
// too), else `name` as it was given (no such file, or no such directory).
// A file open for reading has its path already (NoteName).
std::string NoteNameOf(FileSystem& files, std::string_view name);

// Opens `name` for reading and writing and closes it again; 0 when both
// succeed, else the error code. A directory, or a file whose mode lacks the
// owner-write bit, is refused (also for root). A FIFO is not opened, only
// asked whether it may be read and written.
int32_t ProbeReadWrite(FileSystem& files, std::string_view name);

// True when `name` is an existing file that quill may not write: its mode
// lacks the owner-write bit, or the system refuses this process writing it.
bool IsUnwritable(FileSystem& files, std::string_view name);

// Opens the file that `name` resolves to in `mode`; a mode that creates or
// appends is refused first as WriteRefusal says. 0 or the error code; the
// path opened goes into `opened`, when given.
int32_t OpenByName(FileSystem& files, std::string_view name, OpenMode mode,
                   int& handle, std::string* opened = nullptr);

// The error code for opening `path` for writing when it exists and is a
// directory or lacks the owner-write bit; 0 otherwise.
int32_t WriteRefusal(FileSystem& files, const std::string& path);

}  // namespace quill
