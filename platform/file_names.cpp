#include "platform/file_names.h"

#include <cerrno>
#include <vector>

#include "platform/fixed_str.h"

namespace quill {
namespace {

bool Exists(FileSystem& files, const std::string& path) {
  FileStatus status;
  return files.StatPath(path, status) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The entry of `dir` ("" for the current directory) that `component` names:
// itself when it exists, else the first case variant in byte order; empty
// when there is none, or when `dir` cannot be listed (`unlisted` then says
// why, unless it already holds an earlier directory).
std::string MatchEntry(FileSystem& files, const std::string& dir,
                       const std::string& component,
                       UnlistedDirectory* unlisted) {
  if (Exists(files, Join(dir, component))) return component;
  std::vector<std::string> entries;
  if (int32_t code = files.ListDirectory(dir, entries); code != 0) {
    if (unlisted != nullptr && unlisted->code == 0) {
      unlisted->dir = dir;
      unlisted->code = code;
    }
    return {};
  }
  std::string best;
  for (const std::string& entry : entries) {
    if (EqualIgnoringAsciiCase(entry, component) &&
        (best.empty() || entry < best)) {
      best = entry;
    }
  }
  return best;
}

}  // namespace

std::string ResolvePath(FileSystem& files, std::string_view name,
                        UnlistedDirectory* unlisted) {
  std::string given(name);
  if (given.empty() || Exists(files, given)) return given;
  std::string path = given;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (Exists(files, path)) return path;

  // Walk the components, matching each against its directory.
  std::vector<std::string> parts;
  bool absolute = path[0] == '/';
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string resolved = absolute ? "/" : "";
  bool matching = true;
  for (const std::string& part : parts) {
    std::string use = part;
    if (matching && part != "." && part != "..") {
      std::string found = MatchEntry(files, resolved, part, unlisted);
      if (found.empty()) {
        matching = false;  // the rest stays as written
      } else {
        use = found;
      }
    }
    resolved = Join(resolved, use);
  }
  if (path.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

std::string NoteNameOf(FileSystem& files, std::string_view name) {
  std::string path = ResolvePath(files, name);
  if (path.empty() || Exists(files, path)) return path;
  // A symbolic link to no file is an entry of its directory all the same.
  const size_t slash = path.find_last_of('/');
  const std::string dir =
      slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
  const std::string entry =
      slash == std::string::npos ? path : path.substr(slash + 1);
  std::vector<std::string> entries;
  if (!entry.empty() && files.ListDirectory(dir, entries) == 0) {
    for (const std::string& listed : entries) {
      if (listed == entry) return path;
    }
  }
  return std::string(name);
}

int32_t WriteRefusal(FileSystem& files, const std::string& path) {
  FileStatus status;
  if (files.StatPath(path, status) != 0) return 0;
  if (status.kind == FileKind::kDirectory) return EISDIR;
  if (status.kind == FileKind::kRegular && !status.owner_writable) {
    return EACCES;
  }
  return 0;
}

int32_t OpenByName(FileSystem& files, std::string_view name, OpenMode mode,
                   int& handle, std::string* opened) {
  handle = -1;
  const std::string path = ResolvePath(files, name);
  if (opened != nullptr) *opened = path;
  if (mode != OpenMode::kRead && mode != OpenMode::kReadNoWait &&
      mode != OpenMode::kReadWrite) {
    if (int32_t refusal = WriteRefusal(files, path); refusal != 0) {
      return refusal;
    }
  }
  return files.Open(path, mode, handle);
}

bool IsUnwritable(FileSystem& files, std::string_view name) {
  std::string path = ResolvePath(files, name);
  FileStatus status;
  if (files.StatPath(path, status) != 0 ||
      status.kind == FileKind::kDirectory) {
    return false;
  }
  return !status.owner_writable || files.Access(path, false, true) != 0;
}

int32_t ProbeReadWrite(FileSystem& files, std::string_view name) {
  if (name.empty()) return ENOENT;
  std::string path = ResolvePath(files, name);
  FileStatus status;
  if (int32_t code = files.StatPath(path, status); code != 0) return code;
  if (int32_t refusal = WriteRefusal(files, path); refusal != 0) {
    return refusal;
  }
  // Opening a FIFO would make its waiting writer go on, write into a pipe
  // that the probe's close then empties, and leave the real opening waiting
  // for ever: a FIFO is only asked whether it may be read and written.
  if (status.kind == FileKind::kFifo) return files.Access(path, true, true);
  int handle;
  if (int32_t code = files.Open(path, OpenMode::kReadWrite, handle);
      code != 0) {
    return code;
  }
  return files.Close(handle);
}

}  // namespace quill
