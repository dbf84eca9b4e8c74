/*
 * Files are told apart here by device and inode, never by the spelling of a name. FileIdOf
 * resolves a name and asks stat, which follows symbolic links, so links and their targets give one
 * identity. InputFilesOf runs the same lookup on the configuration and then on the value of each
 * line that names a list or statistics file, and names that find nothing drop out.
 */
#include "driver/same_file.h"

#include <sys/stat.h>

#include <memory>
#include <string>

#include "driver/config.h"
#include "platform/file_names.h"
#include "platform/fixed_str.h"
#include "platform/text_file.h"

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

std::vector<FileId> InputFilesOf(std::string_view config_name,
                                 std::vector<FileId>& stat_files) {
  std::vector<FileId> files;
  FileId id;
  if (!FileIdOf(config_name, id)) return files;
  files.push_back(id);
  struct stat st;
  if (::stat(ResolvePath(config_name).c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode)) {
    return files;
  }
  // The pending error is shared state, so one left from earlier work is set aside before this read
  // starts.
  const int32_t pending = PendingIoError();
  SetPendingIoError(0);
  auto config = std::make_unique<TextFile>();
  OpenForReading(*config, config_name);
  Str255 line;
  while (!AtEndOfFile(*config)) {
    Keyword keyword = ReadKeywordLine(*config, line);
    if (keyword == Keyword::kComplete) break;
    if (keyword != Keyword::kOldList && keyword != Keyword::kNewList &&
        keyword != Keyword::kSysopList && keyword != Keyword::kStatFile) {
      continue;
    }
    CutToValue(line, keyword);
    if (!FileIdOf(line.view(), id)) continue;
    (keyword == Keyword::kStatFile ? stat_files : files).push_back(id);
  }
  if (config->state != FileState::kClosed) CloseTextFile(*config);
  // Put back after the close, so an error from the close is dropped as well.
  SetPendingIoError(pending);
  return files;
}

}  // namespace quill
