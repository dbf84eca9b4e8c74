// Test support: pointlists, sysop lists and reports as small files in a
// file system in memory, opened as the comparison opens them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/memory_files.h"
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

// Files in memory and the I/O context of the text files opened on them.
struct MemoryDisk {
  MemoryFiles files;
  IoContext io{files};
};

// Puts `bytes` on `disk` as `name` and opens `file` for reading it.
inline void OpenWith(MemoryDisk& disk, TextFile& file, std::string_view name,
                     std::string_view bytes) {
  disk.files.Put(name, bytes);
  OpenForReading(file, name);
}

// Closes `file`, written as `name` on `disk`, and gives its bytes.
inline std::string CloseAndRead(MemoryDisk& disk, TextFile& file,
                                std::string_view name) {
  CloseTextFile(file);
  return disk.files.Get(name);
}

}  // namespace quill
