// Test support: pointlists, sysop lists and reports as small files in a
// file system in memory, opened as the comparison opens them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "compare/canonical_order.h"
#include "compare/merge.h"
#include "platform/held_lines.h"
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

// Both lists of `pair` held in canonical order, and the files that read
// them; `held` says whether both could be held.
struct CanonicalPair {
  explicit CanonicalPair(ListPair& pair)
      : old_canonical(pair.disk.io), new_canonical(pair.disk.io) {
    held = OpenCanonicalEdition(pair.old_list, old_edition, old_canonical,
                                kMaxHeldSize)
                   .end == HoldEnd::kHeld &&
           OpenCanonicalEdition(pair.new_list, new_edition, new_canonical,
                                kMaxHeldSize)
                   .end == HoldEnd::kHeld;
  }

  CanonicalEdition old_edition, new_edition;
  TextFile old_canonical, new_canonical;
  bool held = false;
};

// The report of comparing two lists without a sysop list, and its counts.
struct Compared {
  std::string report;
  ChangeCounts counts;
};

// Compares two lists as they are, or each put into canonical order first,
// and expects the comparison to complete without an error pending.
inline Compared CompareBytes(std::string_view old_bytes,
                             std::string_view new_bytes,
                             bool canonical = false) {
  ListPair pair(old_bytes, new_bytes);
  SysopLookup no_sysops;
  CompareResult result;
  if (canonical) {
    CanonicalPair in_order(pair);
    EXPECT_TRUE(in_order.held);
    result = CompareLists(in_order.old_canonical, in_order.new_canonical,
                          pair.report, no_sysops);
    CloseTextFile(in_order.old_canonical);
    CloseTextFile(in_order.new_canonical);
  } else {
    result = CompareLists(pair.old_list, pair.new_list, pair.report, no_sysops);
  }
  EXPECT_EQ(result.end, CompareEnd::kComplete);
  EXPECT_EQ(pair.disk.io.pending_error, 0);
  return {ReportOf(pair), result.counts};
}

}  // namespace quill
