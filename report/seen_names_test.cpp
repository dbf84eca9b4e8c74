/*
 * Tests the set of sysop names by the answers of its lookups: false when a name is first met, true
 * from then on, until a reset starts the next block. The count tells whether a call stored
 * anything. The later tests drive the table through growth and through the end of its generation
 * numbers, where a name could get lost or a stale slot could pass for a live one.
 */
#include "report/seen_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quill {
namespace {

TEST(SeenNamesTest, TheEmptyNameIsAlwaysFoundAndNeverStored) {
  SeenNames seen;
  ResetSeenNames(seen);
  EXPECT_TRUE(FindOrAddName(seen, ""));
  EXPECT_EQ(seen.count, 0);
  // This reset finds the slots already allocated and only moves the generation on, the other path
  // through ResetSeenNames.
  ResetSeenNames(seen);
  EXPECT_TRUE(FindOrAddName(seen, ""));
}

TEST(SeenNamesTest, ANameIsNewOnceAndFoundAfterwards) {
  SeenNames seen;
  ResetSeenNames(seen);
  EXPECT_FALSE(FindOrAddName(seen, "JOHN_SMITH"));
  EXPECT_TRUE(FindOrAddName(seen, "JOHN_SMITH"));
  // Same bytes only: another case, a prefix or a longer name differ.
  EXPECT_FALSE(FindOrAddName(seen, "John_Smith"));
  EXPECT_FALSE(FindOrAddName(seen, "JOHN"));
  EXPECT_FALSE(FindOrAddName(seen, "JOHN_SMITH "));
  EXPECT_EQ(seen.count, 4);
}

TEST(SeenNamesTest, NamesAreHeldByTheirFirstThirtyBytes) {
  SeenNames seen;
  ResetSeenNames(seen);
  std::string thirty(30, 'A');
  EXPECT_FALSE(FindOrAddName(seen, thirty + "BCD"));
  EXPECT_TRUE(FindOrAddName(seen, thirty + "XYZ"));
  EXPECT_TRUE(FindOrAddName(seen, thirty));
  // Length counts too: 29 bytes are another name, while the three before were one entry after the
  // cut to 30.
  EXPECT_FALSE(FindOrAddName(seen, std::string(29, 'A')));
}

TEST(SeenNamesTest, AHashTakenAheadFindsWhatThePlainLookupStored) {
  SeenNames seen;
  // No slot exists yet and active is 0, so the prefetch has to return before it works out a slot.
  PrefetchSeenName(seen, SeenNameHash("BEFORE_ANY_RESET"));
  ResetSeenNames(seen);
  std::string thirty(30, 'B');
  PrefetchSeenName(seen, SeenNameHash(thirty + "CD"));
  EXPECT_FALSE(
      FindOrAddHashedName(seen, thirty + "CD", SeenNameHash(thirty + "CD")));
  // SeenNameHash cuts the name to 30 bytes itself, so the 32-byte name above was placed where this
  // one is looked for.
  EXPECT_TRUE(FindOrAddName(seen, thirty));
  EXPECT_FALSE(FindOrAddName(seen, "JOHN_SMITH"));
  EXPECT_TRUE(
      FindOrAddHashedName(seen, "JOHN_SMITH", SeenNameHash("JOHN_SMITH")));
  EXPECT_TRUE(FindOrAddHashedName(seen, "", SeenNameHash("")));
  EXPECT_EQ(seen.count, 2);
}

TEST(SeenNamesTest, AResetForgetsTheBlock) {
  SeenNames seen;
  ResetSeenNames(seen);
  EXPECT_FALSE(FindOrAddName(seen, "A"));
  ResetSeenNames(seen);
  EXPECT_EQ(seen.count, 0);
  EXPECT_FALSE(FindOrAddName(seen, "A"));
  EXPECT_TRUE(FindOrAddName(seen, "A"));
}

TEST(SeenNamesTest, ABlockOfManyNamesGrowsTheTableAndLosesNone) {
  SeenNames seen;
  ResetSeenNames(seen);
  // 81920 names. The table first doubles at name 2049, as 2049 * 2 > 4096, and after six doublings
  // ends at 262144 active slots.
  const int kNames = 20 * kSeenNamesInitialSlots;
  for (int i = 0; i < kNames; ++i) {
    ASSERT_FALSE(FindOrAddName(seen, "SYSOP_" + std::to_string(i))) << i;
  }
  EXPECT_EQ(seen.count, kNames);
  for (int i = 0; i < kNames; ++i) {
    ASSERT_TRUE(FindOrAddName(seen, "SYSOP_" + std::to_string(i))) << i;
  }
  EXPECT_FALSE(FindOrAddName(seen, "SYSOP_" + std::to_string(kNames)));
  // Names of the grown block are gone after the next reset.
  ResetSeenNames(seen);
  // The reset returns to 4096 active slots but keeps the larger vector, so only the generation
  // tells its old entries from live ones.
  EXPECT_FALSE(FindOrAddName(seen, "SYSOP_0"));
  EXPECT_FALSE(FindOrAddName(seen, "SYSOP_" + std::to_string(kNames - 1)));
}

TEST(SeenNamesTest, NamesOfEarlierBlocksStayGoneWhenTheTableGrows) {
  SeenNames seen;
  ResetSeenNames(seen);
  EXPECT_FALSE(FindOrAddName(seen, "OLD_BLOCK"));
  ResetSeenNames(seen);
  for (int i = 0; i < 4 * kSeenNamesInitialSlots; ++i) {
    // Appended rather than "N" + to_string(i), which g++ 12 misreads as an
    // overlapping copy (-Wrestrict) at -O3.
    std::string name = "N";
    name += std::to_string(i);
    FindOrAddName(seen, name);
  }
  // Growing keeps the contents of the old slots, so this entry may still lie there; its older
  // generation hides it.
  EXPECT_FALSE(FindOrAddName(seen, "OLD_BLOCK"));
}

TEST(SeenNamesTest, RunningOutOfGenerationsClearsTheTable) {
  SeenNames seen;
  ResetSeenNames(seen);
  // Set by hand, as reaching it would take some four billion resets. The next reset must not wrap
  // to 0, the mark of a slot never used, so it clears the slots and starts again at 1.
  seen.generation = UINT32_MAX;
  EXPECT_FALSE(FindOrAddName(seen, "LAST"));
  ResetSeenNames(seen);
  EXPECT_FALSE(FindOrAddName(seen, "LAST"));
  ResetSeenNames(seen);
  EXPECT_FALSE(FindOrAddName(seen, "LAST"));
}

}  // namespace
}  // namespace quill
