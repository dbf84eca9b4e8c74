// The line reader over arbitrary bytes, checked against a plain model of the
// line rules: a line ends at CR or CR LF, LF alone is an ordinary byte, a
// longer line keeps its first 255 bytes, byte 26 ends the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_file.h"

namespace {

std::vector<std::string> ModelLines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < size && data[i] != 26) {
    std::string line;
    while (i < size && data[i] != '\r' && data[i] != 26 && line.size() < 255) {
      line += static_cast<char>(data[i++]);
    }
    while (i < size && data[i] != '\r' && data[i] != 26) ++i;
    if (i < size && data[i] == '\r') {
      ++i;
      if (i < size && data[i] == '\n') ++i;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int fd = ::memfd_create("fuzz-list", 0);
  static auto file = std::make_unique<quill::TextFile>();
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) < 0) abort();
  std::string name = "/proc/self/fd/" + std::to_string(fd);

  quill::SetPendingIoError(0);
  quill::OpenForReading(*file, name);
  std::vector<std::string> want = ModelLines(data, size);
  size_t got = 0;
  quill::Str255 line;
  while (!quill::AtEndOfFile(*file)) {
    quill::ReadLine(*file, line);
    if (got >= want.size() || line.view() != want[got]) {
      fprintf(stderr, "line %zu differs from the model\n", got + 1);
      abort();
    }
    ++got;
  }
  if (got != want.size() || quill::PendingIoError() != 0) abort();
  quill::CloseTextFile(*file);
  return 0;
}
