// The line reader over arbitrary bytes, checked against a plain model of the
// line rules: a line ends at CR LF, CR alone or LF alone, a longer line keeps
// its first 255 bytes and is cut, byte 26 ends the file, a last line that
// runs to the end of the bytes is unended. Every line is checked with the
// offset it begins at and its cut, the file's end with its offset and the
// unended flag. The bytes are read as a file in memory through the handle
// reads of a file system, by ReadLine, by views and by TakeSameLine of a
// guess; as bytes the text file is opened over directly; from a source that
// gives them in small pieces; and as a piece of the file read by positioned
// reads of a few bytes at a time.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_view.h"
#include "platform/text_file.h"
#include "testing/memory_files.h"

namespace {

// One line as the rules give it.
struct ModelLine {
  int64_t at = 0;  // the offset of its first byte
  std::string bytes;
  bool cut = false;
};

// The lines of some bytes and where they end.
struct Model {
  std::vector<ModelLine> lines;
  int64_t end = 0;  // the offset the reading stops at: a byte 26 or the end
  bool unended = false;
};

// The model of `bytes`, whose first byte stands at `offset` in its file.
Model ModelOf(std::string_view bytes, int64_t offset) {
  Model model;
  const size_t size = bytes.size();
  size_t i = 0;
  auto ordinary = [&](size_t k) {
    return bytes[k] != '\r' && bytes[k] != '\n' && bytes[k] != 26;
  };
  while (i < size && bytes[i] != 26) {
    ModelLine line;
    line.at = offset + static_cast<int64_t>(i);
    while (i < size && ordinary(i) && line.bytes.size() < 255) {
      line.bytes += bytes[i++];
    }
    while (i < size && ordinary(i)) {
      line.cut = true;
      ++i;
    }
    model.unended = i == size;
    if (i < size && bytes[i] == '\n') {
      ++i;
    } else if (i < size && bytes[i] == '\r') {
      ++i;
      if (i < size && bytes[i] == '\n') ++i;
    }
    model.lines.push_back(line);
  }
  model.end = offset + static_cast<int64_t>(i);
  return model;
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

// A source that gives its bytes in pieces of 1 to 256 bytes, in turn.
struct PieceSource {
  std::string_view bytes;
  uint32_t seed = 0;
  static int Fill(void* context, char* buffer, int room) {
    auto& source = *static_cast<PieceSource*>(context);
    source.seed = source.seed * 1103515245u + 12345u;
    const size_t piece = 1 + (source.seed >> 16) % 256;
    const size_t n =
        std::min({source.bytes.size(), piece, static_cast<size_t>(room)});
    std::memcpy(buffer, source.bytes.data(), n);
    source.bytes.remove_prefix(n);
    return static_cast<int>(n);
  }
};

// How CheckLines reads each line.
enum class ReadBy { kReadLine, kView, kGuess };

[[noreturn]] void Fail(const char* how, const char* what, size_t line) {
  fprintf(stderr, "%s: %s differs from the model at line %zu\n", how, what,
          line + 1);
  abort();
}

// Reads `file` to its end, line by line, against `want`; by TakeSameLine,
// the guess being the model's line, the line before it or a part of it, in
// turn, and by ReadLineView when the guess is refused.
void CheckLines(quill::TextFile& file, const Model& want, const char* how,
                ReadBy by) {
  size_t got = 0;
  quill::Str255 line;
  while (!quill::AtEndOfFile(file)) {
    if (got >= want.lines.size()) Fail(how, "the number of lines", got);
    const ModelLine& model = want.lines[got];
    if (quill::NextByteOffset(file) != model.at) Fail(how, "an offset", got);
    std::string_view text;
    std::string_view same;
    std::string guess;
    if (by == ReadBy::kGuess) {
      guess = got % 3 == 0   ? model.bytes
              : got % 3 == 1 ? (got > 0 ? want.lines[got - 1].bytes : "")
                             : model.bytes.substr(0, model.bytes.size() / 2);
    }
    if (by == ReadBy::kGuess && quill::TakeSameLine(file, guess, same)) {
      if (same != guess) Fail(how, "a guessed line", got);
      text = same;
    } else if (by != ReadBy::kReadLine) {
      text = quill::ReadLineView(file);
    } else {
      quill::ReadLine(file, line);
      text = line.view();
    }
    if (text != model.bytes) Fail(how, "a line", got);
    if (file.line_cut != model.cut) Fail(how, "a cut", got);
    ++got;
  }
  if (got != want.lines.size()) Fail(how, "the number of lines", got);
  if (file.io->pending_error != 0) Fail(how, "an error", got);
  if (quill::NextByteOffset(file) != want.end) Fail(how, "the end", got);
  if (file.unended != want.unended) Fail(how, "unended", got);
  quill::CloseTextFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t raw_size) {
  const std::string bytes = Compose(raw, raw_size);
  const Model want = ModelOf(bytes, 0);

  quill::MemoryFiles memory;
  memory.Put("list", bytes);
  quill::IoContext io{memory};
  quill::TextFile file{io};
  quill::OpenForReading(file, "list");
  CheckLines(file, want, "file", ReadBy::kReadLine);
  quill::OpenForReadingBytes(file, bytes, "list");
  CheckLines(file, want, "bytes", ReadBy::kReadLine);
  quill::OpenForReading(file, "list");
  CheckLines(file, want, "views", ReadBy::kView);
  quill::OpenForReading(file, "list");
  CheckLines(file, want, "guesses", ReadBy::kGuess);
  const uint32_t seed = raw_size > 0 ? raw[raw_size - 1] : 0;
  PieceSource pieces{bytes, seed};
  quill::OpenForReadingFrom(file, {PieceSource::Fill, &pieces}, "list");
  CheckLines(file, want, "pieces", ReadBy::kView);

  // A piece of the list, from a byte that may lie inside a line to one
  // that may cut a line, read by positioned reads of 1 to 64 bytes.
  const size_t size = bytes.size();
  const size_t begin = size > 0 ? (seed * 7919u) % (size + 1) : 0;
  const size_t end = begin + (seed * 104729u) % (size - begin + 1);
  quill::TextFile list{io};
  quill::OpenForReading(list, "list");
  if (!quill::ReadAgainFromStart(list, file)) abort();
  file.read_size = 1 + static_cast<int>(seed % 64);
  quill::ReadBetween(file, static_cast<int64_t>(begin),
                     static_cast<int64_t>(end));
  const Model piece =
      ModelOf(std::string_view(bytes).substr(begin, end - begin),
              static_cast<int64_t>(begin));
  CheckLines(file, piece, "positioned",
             seed % 2 ? ReadBy::kView : ReadBy::kReadLine);
  quill::CloseTextFile(list);
  if (memory.OpenHandles() != 0) abort();
  return 0;
}
