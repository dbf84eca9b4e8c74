// Test support: pointlists and reports as small files in a file system in
// memory, opened as the comparison opens them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/text_file.h"
#include "testing/memory_files.h"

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

// The files of one comparison on a disk in memory: the lists opened for
// reading as old.pnt and new.pnt, the report created as report.txt.
struct ListPair {
  ListPair(std::string_view old_bytes, std::string_view new_bytes) {
    OpenWith(disk, old_list, "old.pnt", old_bytes);
    OpenWith(disk, new_list, "new.pnt", new_bytes);
    CreateForWriting(report, "report.txt");
  }

  MemoryDisk disk;
  TextFile old_list{disk.io}, new_list{disk.io}, report{disk.io};
};

// The report of `pair`, closed.
inline std::string ReportOf(ListPair& pair) {
  return CloseAndRead(pair.disk, pair.report, "report.txt");
}

}  // namespace quill
