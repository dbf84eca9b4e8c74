#include "platform/file_id.h"

#include <sys/stat.h>

#include <string>

#include "platform/file_names.h"

namespace quill {

bool FileIdOf(std::string_view name, FileId& id) {
  if (name.empty()) return false;
  std::string path = ResolvePath(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

bool IsOneOf(std::string_view name, const std::vector<FileId>& files) {
  FileId id;
  if (!FileIdOf(name, id)) return false;
  for (const FileId& file : files) {
    if (file.device == id.device && file.inode == id.inode) return true;
  }
  return false;
}

}  // namespace quill
