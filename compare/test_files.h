// Test support: pointlists, sysop lists and reports as small files in a
// scratch directory, opened as the comparison opens them.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scratch_dir.h"
#include "platform/text_file.h"

namespace quill {

// `lines`, each ended by CR LF.
inline std::string Crlf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

// Writes `bytes` to `name` in `dir` and opens it for reading, as a file of
// the context `io`.
inline std::unique_ptr<TextFile> OpenWith(IoContext& io, const ScratchDir& dir,
                                          const std::string& name,
                                          const std::string& bytes) {
  auto file = std::make_unique<TextFile>(io);
  OpenForReading(*file, dir.Write(name, bytes));
  return file;
}

// Creates `name` in `dir` for writing, as a file of the context `io`.
inline std::unique_ptr<TextFile> CreateIn(IoContext& io, const ScratchDir& dir,
                                          const std::string& name) {
  auto file = std::make_unique<TextFile>(io);
  CreateForWriting(*file, dir.File(name));
  return file;
}

// Closes `file`, written as `name` in `dir`, and gives its bytes.
inline std::string CloseAndRead(const ScratchDir& dir, TextFile& file,
                                const std::string& name) {
  CloseTextFile(file);
  return dir.Read(name);
}

}  // namespace quill
