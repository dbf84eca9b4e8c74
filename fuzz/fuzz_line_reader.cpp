// The line reader over arbitrary bytes, checked against a plain model of the
// line rules: a line ends at CR LF, CR alone or LF alone, a longer line keeps
// its first 255 bytes, byte 26 ends the file. The bytes are read twice: as a
// file in memory, through the handle reads of a file system, and as bytes
// the text file is opened over directly; and once more as a file in memory
// with each line taken as a view into the buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_view.h"
#include "platform/text_file.h"
#include "testing/memory_files.h"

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

// Reads `file` to its end, line by line, against `want`; by ReadLineView
// with `views`, else by ReadLine.
void CheckLines(quill::TextFile& file, const std::vector<std::string>& want,
                const char* how, bool views = false) {
  size_t got = 0;
  quill::Str255 line;
  while (!quill::AtEndOfFile(file)) {
    std::string_view text;
    if (views) {
      text = quill::ReadLineView(file, line);
    } else {
      quill::ReadLine(file, line);
      text = line.view();
    }
    if (got >= want.size() || text != want[got]) {
      fprintf(stderr, "%s: line %zu differs from the model\n", how, got + 1);
      abort();
    }
    ++got;
  }
  if (got != want.size() || file.io->pending_error != 0) {
    fprintf(stderr, "%s: the file ends early or with an error\n", how);
    abort();
  }
  quill::CloseTextFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t raw_size) {
  const std::string bytes = Compose(raw, raw_size);
  const std::vector<std::string> want =
      ModelLines(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());

  quill::MemoryFiles memory;
  memory.Put("list", bytes);
  quill::IoContext io{memory};
  quill::TextFile file{io};
  quill::OpenForReading(file, "list");
  CheckLines(file, want, "file");
  quill::OpenForReadingBytes(file, bytes, "list");
  CheckLines(file, want, "bytes");
  quill::OpenForReading(file, "list");
  CheckLines(file, want, "views", true);
  if (memory.OpenHandles() != 0) abort();
  return 0;
}
