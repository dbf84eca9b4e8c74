// Test support: list pairs compared on files in memory, as they are or in
// canonical order, under the test's expectations.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "compare/canonical_order.h"
#include "compare/merge.h"
#include "platform/held_lines.h"
#include "platform/text_file.h"
#include "testing/list_pair.h"

namespace quill {

// Both lists of `pair` held in canonical order, and the files that read
// them; `held` says whether both could be held.
struct CanonicalPair {
  explicit CanonicalPair(ListPair& pair)
      : old_canonical(pair.disk.io), new_canonical(pair.disk.io) {
    const CanonicalResult old_held = OpenCanonicalEdition(
        pair.old_list, old_edition, old_canonical, kMaxHeldSize);
    held = old_held.end == HoldEnd::kHeld;
    if (!held) return;
    const CanonicalResult new_held = OpenCanonicalEdition(
        pair.new_list, new_edition, new_canonical, kMaxHeldSize);
    held = new_held.end == HoldEnd::kHeld;
    old_counts = old_held.counts;
    new_counts = new_held.counts;
  }

  CanonicalEdition old_edition, new_edition;
  TextFile old_canonical, new_canonical;
  bool held = false;
  ListCounts old_counts, new_counts;  // as the lists were read
};

// The report of comparing two lists without a sysop list, and its counts.
struct Compared {
  std::string report;
  ChangeCounts counts;
};

// Compares the lists of `pair` as they are, or each put into canonical
// order first.
inline CompareResult ComparePair(ListPair& pair, SysopLookup& sysop,
                                 bool canonical) {
  if (!canonical) {
    return CompareLists(pair.old_list, pair.new_list, pair.report, sysop);
  }
  CanonicalPair in_order(pair);
  EXPECT_TRUE(in_order.held);
  CompareResult result = CompareLists(
      in_order.old_canonical, in_order.new_canonical, pair.report, sysop);
  CloseTextFile(in_order.old_canonical);
  CloseTextFile(in_order.new_canonical);
  return result;
}

// Compares two lists as they are, or each put into canonical order first,
// and expects the comparison to complete without an error pending.
inline Compared CompareBytes(std::string_view old_bytes,
                             std::string_view new_bytes,
                             bool canonical = false) {
  ListPair pair(old_bytes, new_bytes);
  SysopLookup no_sysops;
  const CompareResult result = ComparePair(pair, no_sysops, canonical);
  EXPECT_EQ(result.end, CompareEnd::kComplete);
  EXPECT_EQ(pair.disk.io.pending_error, 0);
  return {ReportOf(pair), result.counts};
}

}  // namespace quill
