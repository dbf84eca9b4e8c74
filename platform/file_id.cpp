#include "platform/file_id.h"

#include <string>

#include "platform/file_names.h"

namespace quill {

bool FileIdOf(FileSystem& files, std::string_view name, FileId& id) {
  if (name.empty()) return false;
  FileStatus status;
  if (files.StatPath(ResolvePath(files, name), status) != 0) return false;
  id = status.id;
  return true;
}

bool IsOneOf(FileSystem& files, std::string_view name,
             const std::vector<FileId>& ids) {
  FileId id;
  if (!FileIdOf(files, name, id)) return false;
  for (const FileId& file : ids) {
    if (SameFile(file, id)) return true;
  }
  return false;
}

}  // namespace quill
