// The line reader over arbitrary bytes, checked against a plain model of the
// line rules: a line ends at CR LF, CR alone or LF alone, a longer line keeps
// its first 255 bytes, byte 26 ends the file.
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
    auto ordinary = [&](size_t k) {
      return data[k] != '\r' && data[k] != '\n' && data[k] != 26;
    };
    while (i < size && ordinary(i) && line.size() < 255) {
      line += static_cast<char>(data[i++]);
    }
    while (i < size && ordinary(i)) ++i;
    if (i < size && data[i] == '\n') {
      ++i;
    } else if (i < size && data[i] == '\r') {
      ++i;
      if (i < size && data[i] == '\n') ++i;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

// The first input byte, when odd, asks for filler lines in front of the rest,
// so that the rest straddles the end of the first read block; the second and
// third bytes say how close to that end it starts.
std::string Compose(const uint8_t* data, size_t size) {
  if (size < 3 || (data[0] & 1) == 0) {
    return std::string(reinterpret_cast<const char*>(data), size);
  }
  size_t before_end = (data[1] | (data[2] << 8)) % 600;
  size_t filler = quill::kTextBufferSize > before_end
                      ? quill::kTextBufferSize - before_end
                      : 0;
  std::string bytes;
  while (bytes.size() + 62 <= filler) bytes += std::string(60, 'f') + "\r\n";
  bytes += std::string(filler - bytes.size(), 'g');
  bytes.append(reinterpret_cast<const char*>(data + 3), size - 3);
  return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t raw_size) {
  static int fd = ::memfd_create("fuzz-list", 0);
  static quill::IoContext io;
  static auto file = std::make_unique<quill::TextFile>(io);
  const std::string bytes = Compose(raw, raw_size);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) < 0) abort();
  std::string name = "/proc/self/fd/" + std::to_string(fd);

  io.pending_error = 0;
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
  if (got != want.size() || io.pending_error != 0) abort();
  quill::CloseTextFile(*file);
  return 0;
}
