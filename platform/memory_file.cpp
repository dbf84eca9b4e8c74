/*
 * Keeps a TextFile's bytes in a memfd: the file is written first, then the same descriptor is
 * rewound and read from its first byte.
 */
#include "platform/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace quill {

void CreateMemoryFile(TextFile& file, std::string_view name) {
  if (file.state != FileState::kClosed) CloseTextFile(file);
  Assign(file.name, name);
  file.fd = -1;
  file.pass_on = false;
  file.write_failed = false;
  file.pos = 0;
  file.fill = 0;
  int fd = ::memfd_create("quill", MFD_CLOEXEC);
  if (fd < 0) {
    SetPendingIoError(errno ? errno : EIO);
    return;
  }
  file.fd = fd;
  file.state = FileState::kWriting;
}

void ReadMemoryFileFromStart(TextFile& file) {
  // Comes before the seek and the reset of `fill`, which would drop bytes still in the buffer.
  FlushTextFile(file);
  if (PendingIoError() != 0) return;
  if (file.fd < 0 || ::lseek(file.fd, 0, SEEK_SET) != 0) {
    SetPendingIoError(file.fd < 0 ? kErrorNotOpen : errno);
    return;
  }
  file.state = FileState::kReading;
  file.pos = 0;
  file.fill = 0;
}

}  // namespace quill
