// Notes on the two editions as wholes, each once per run: one file named by
// both list keywords, an edition without nodes or with fewer than half the
// other's, a last line without a line end. The run goes on as its rules
// say; the notes go to standard error.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text_file.h"

namespace quill {

// True when both lists are open on one file (the same device and inode,
// also through a link); then says so on standard error, naming the new
// list.
bool NoteOneFileTwice(const TextFile& old_list, const TextFile& new_list);

// One edition as the notes see it.
struct EditionFacts {
  std::string_view name;  // the path it was opened at (NoteName)
  int64_t nodes = 0;      // its Boss lines
  bool unended = false;   // its last line has no line end (TextFile::unended)
};

// Notes an edition that has no node while the other has some, one with
// fewer than half the other's nodes, and one whose last line has no line
// end; with `one_file` (both lists one file) the last only once. The notes
// go to the standard error of `files`.
void NoteEditions(FileSystem& files, const EditionFacts& old_list,
                  const EditionFacts& new_list, bool one_file);

}  // namespace quill
