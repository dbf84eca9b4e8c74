/*
 * Resolves a name to a path, takes the file's identity from its status and compares identities, so
 * different spellings and links can match. LearnFileId keeps the error code, which FileIdOf and
 * IsOneOf reduce to false.
 */
#include "platform/file_id.h"

#include <cerrno>
#include <string>

#include "platform/file_names.h"

namespace quill {

int32_t LearnFileId(FileSystem& files, std::string_view name, FileId& id) {
  if (name.empty()) return ENOENT;
  UnlistedDirectory unlisted;
  const std::string path = ResolvePath(files, name, &unlisted);
  FileStatus status;
  int32_t code = files.StatPath(path, status);
  // ENOENT proves nothing if a directory refused listing, since a case variant may exist there:
  // EACCES from the listing is returned instead.
  if (code == ENOENT && unlisted.code != 0 && unlisted.code != ENOENT &&
      unlisted.code != ENOTDIR) {
    return unlisted.code;
  }
  if (code != 0) return code;
  id = status.id;
  return 0;
}

bool FileIdOf(FileSystem& files, std::string_view name, FileId& id) {
  return LearnFileId(files, name, id) == 0;
}

int32_t HandleFileId(FileSystem& files, int handle, FileId& id) {
  FileStatus status;
  if (int32_t code = files.StatHandle(handle, status); code != 0) return code;
  id = status.id;
  return 0;
}

bool IsAmong(const FileId& id, const std::vector<FileId>& ids) {
  for (const FileId& file : ids) {
    if (SameFile(file, id)) return true;
  }
  return false;
}

bool IsOneOf(FileSystem& files, std::string_view name,
             const std::vector<FileId>& ids) {
  FileId id;
  // The order matters: `id` is filled only when FileIdOf succeeds.
  return FileIdOf(files, name, id) && IsAmong(id, ids);
}

}  // namespace quill
