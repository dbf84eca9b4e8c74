/*
 * Compares a regular file's size and time of last write, both taken through one open handle, with
 * an earlier stamp.
 */
#include "platform/file_stamp.h"

namespace quill {

FileStamp TakeFileStamp(FileSystem& files, int handle) {
  FileStamp stamp;
  FileStatus status;
  if (handle < 0 || files.StatHandle(handle, status) != 0 ||
      status.kind != FileKind::kRegular) {
    return stamp;
  }
  stamp.taken = true;
  stamp.size = status.size;
  stamp.modified = status.modified;
  stamp.modified_ns = status.modified_ns;
  return stamp;
}

bool ChangedSince(FileSystem& files, int handle, const FileStamp& before) {
  if (!before.taken) return false;
  const FileStamp now = TakeFileStamp(files, handle);
  // A status lost since `before` counts as a change, so failure is not mistaken for an unchanged
  // file.
  return !now.taken || now.size != before.size ||
         now.modified != before.modified ||
         now.modified_ns != before.modified_ns;
}

}  // namespace quill
