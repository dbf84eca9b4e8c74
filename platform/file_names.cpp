#include "platform/file_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quill {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The entry of `dir` ("" for the current directory) that `component` names:
// itself when it exists, else the first case variant in byte order; empty
// when there is none.
std::string MatchEntry(const std::string& dir, const std::string& component) {
  if (Exists(Join(dir, component))) return component;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string best;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    if (EqualIgnoringAsciiCase(entry, component) &&
        (best.empty() || entry < std::string_view(best))) {
      best = entry;
    }
  }
  ::closedir(d);
  return best;
}

}  // namespace

std::string ResolvePath(std::string_view name) {
  std::string given(name);
  if (given.empty() || Exists(given)) return given;
  std::string path = given;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (Exists(path)) return path;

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
      std::string found = MatchEntry(resolved, part);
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

int32_t WriteRefusal(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return EACCES;
  return 0;
}

bool IsUnwritable(std::string_view name) {
  std::string path = ResolvePath(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return (st.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

int32_t ProbeReadWrite(std::string_view name) {
  if (name.empty()) return ENOENT;
  std::string path = ResolvePath(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno ? errno : ENOENT;
  if (int32_t refusal = WriteRefusal(path); refusal != 0) return refusal;
  // Opening a FIFO would make its waiting writer go on, write into a pipe
  // that the probe's close then empties, and leave the real opening waiting
  // for ever: a FIFO is only asked whether it may be read and written.
  if (S_ISFIFO(st.st_mode)) {
    return ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0
               ? 0
               : (errno ? errno : EACCES);
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno ? errno : EIO;
  if (::close(fd) != 0) return errno ? errno : EIO;
  return 0;
}

}  // namespace quill
