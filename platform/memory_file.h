// Anonymous files in memory: written through the text-file layer like any
// other file, then read back from their first byte by the same readers.
#pragma once

#include <string_view>

#include "platform/text_file.h"

namespace quill {

// Creates an empty anonymous file in memory, open for writing, that goes
// away when it is closed; `name` is kept for messages. A failure leaves the
// file closed and its error pending.
void CreateMemoryFile(TextFile& file, std::string_view name);

// Passes on the buffered bytes of a file in memory and opens it for reading
// from its first byte. A failure leaves its error pending.
void ReadMemoryFileFromStart(TextFile& file);

}  // namespace quill
