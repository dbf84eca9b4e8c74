#include "count/seen_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "testing/refused_allocations.h"

namespace quill {
namespace {

// FindOrAddKey for a name as text, taken by its first 30 bytes.
bool Seen(SeenNames& seen, std::string_view name) {
  NameKey key = MakeNameKey(name);
  return FindOrAddKey(seen, key, NameKeyHash(key));
}

TEST(SeenNamesTest, TheEmptyNameIsAlwaysFoundAndNeverStored) {
  SeenNames seen;
  ResetSeenNames(seen);
  EXPECT_TRUE(Seen(seen, ""));
  EXPECT_EQ(seen.count, 0);
  ResetSeenNames(seen);
  EXPECT_TRUE(Seen(seen, ""));
}

TEST(SeenNamesTest, ANameIsNewOnceAndFoundAfterwards) {
  SeenNames seen;
  ResetSeenNames(seen);
  EXPECT_FALSE(Seen(seen, "JOHN_SMITH"));
  EXPECT_TRUE(Seen(seen, "JOHN_SMITH"));
  // Same bytes only: another case, a prefix or a longer name differ.
  EXPECT_FALSE(Seen(seen, "John_Smith"));
  EXPECT_FALSE(Seen(seen, "JOHN"));
  EXPECT_FALSE(Seen(seen, "JOHN_SMITH "));
  EXPECT_EQ(seen.count, 4);
}

TEST(SeenNamesTest, ALookupFindsWhatWasAddedAndAddsNothing) {
  SeenNames seen;
  auto has = [&seen](std::string_view name) {
    NameKey key = MakeNameKey(name);
    return HasKey(seen, key, NameKeyHash(key));
  };
  EXPECT_TRUE(has(""));  // also before the table is made
  EXPECT_FALSE(has("JOHN"));
  ResetSeenNames(seen);
  // Enough names to make the table grow several times.
  for (int i = 0; i < 100000; i += 2) {
    FindOrAddName(seen, "SYSOP" + std::to_string(i));
  }
  const int32_t count = seen.count;
  for (int i = 0; i < 100000; ++i) {
    ASSERT_EQ(has("SYSOP" + std::to_string(i)), i % 2 == 0) << i;
  }
  EXPECT_EQ(seen.count, count);
  EXPECT_TRUE(has(""));
  ResetSeenNames(seen);
  EXPECT_FALSE(has("SYSOP0"));
}

TEST(SeenNamesTest, ATableRefusedItsMemoryKeepsWhatItHoldsAndTakesNoMore) {
  if (!kAllocationsCanBeRefused) GTEST_SKIP() << "no operator new of ours";
  // From 1 MiB on, the piece for the 32,769th key is refused; from 2 MiB on,
  // the table the 32,769th name grows to (262,144 slots).
  for (size_t limit : {size_t{1} << 20, size_t{2} << 20}) {
    SCOPED_TRACE(limit);
    SeenNames seen;
    ResetSeenNames(seen);
    int added = 0;
    {
      RefusedAllocations refused(limit);
      for (int i = 0; i < 100000 && !seen.refused; ++i) {
        if (!FindOrAddName(seen, "SYSOP" + std::to_string(i))) ++added;
      }
    }
    ASSERT_TRUE(seen.refused);
    EXPECT_EQ(seen.count, added);
    EXPECT_EQ(added, 32768 + (limit >> 21));
    EXPECT_LT(seen.slots.size() * sizeof(SeenNameSlot), limit);
    // What it held it still finds; a new name is never stored.
    for (int i = 0; i < added; ++i) {
      NameKey key = MakeNameKey("SYSOP" + std::to_string(i));
      ASSERT_TRUE(HasKey(seen, key, NameKeyHash(key))) << i;
    }
    EXPECT_TRUE(FindOrAddName(seen, "SOMEONE_ELSE"));
    EXPECT_EQ(seen.count, added);
    // A new table refused: the one it has serves the next block.
    {
      RefusedAllocations refused(1);
      ResetSeenNames(seen);
    }
    EXPECT_FALSE(seen.slots.empty());
  }
  SeenNames fresh;
  {
    RefusedAllocations refused(1);
    ResetSeenNames(fresh);
  }
  EXPECT_TRUE(fresh.refused);
  EXPECT_TRUE(FindOrAddName(fresh, "JOHN"));  // no table: nothing stored
}

TEST(SeenNamesTest, NamesAreHeldByTheirFirstThirtyBytes) {
  SeenNames seen;
  ResetSeenNames(seen);
  std::string thirty(30, 'A');
  EXPECT_FALSE(Seen(seen, thirty + "BCD"));
  EXPECT_TRUE(Seen(seen, thirty + "XYZ"));
  EXPECT_TRUE(Seen(seen, thirty));
  EXPECT_FALSE(Seen(seen, std::string(29, 'A')));
}

TEST(SeenNamesTest, NamesThatDifferOnlyByTrailingZeroBytesDiffer) {
  // The padding is zero, so the length tells "A" from "A\0".
  SeenNames seen;
  ResetSeenNames(seen);
  EXPECT_FALSE(Seen(seen, "A"));
  EXPECT_FALSE(Seen(seen, std::string_view("A\0", 2)));
  EXPECT_FALSE(Seen(seen, std::string_view("A\0\0", 3)));
  EXPECT_TRUE(Seen(seen, std::string_view("A\0", 2)));
  EXPECT_FALSE(
      SameNameKey(MakeNameKey("A"), MakeNameKey(std::string_view("A\0", 2))));
  EXPECT_TRUE(SameNameKey(MakeNameKey("NAME"), MakeNameKey("NAME")));
}

TEST(SeenNamesTest, AHashTakenAheadFindsWhatThePlainLookupStored) {
  SeenNames seen;
  std::string thirty(30, 'B');
  NameKey long_key = MakeNameKey(thirty + "CD");
  PrefetchSeenName(seen, NameKeyHash(long_key));
  ResetSeenNames(seen);
  PrefetchSeenName(seen, NameKeyHash(long_key));
  EXPECT_FALSE(FindOrAddKey(seen, long_key, NameKeyHash(long_key)));
  EXPECT_TRUE(Seen(seen, thirty));
  EXPECT_FALSE(Seen(seen, "JOHN_SMITH"));
  NameKey john = MakeNameKey("JOHN_SMITH");
  EXPECT_TRUE(FindOrAddKey(seen, john, NameKeyHash(john)));
  NameKey empty = MakeNameKey("");
  EXPECT_TRUE(FindOrAddKey(seen, empty, NameKeyHash(empty)));
  EXPECT_EQ(seen.count, 2);
}

TEST(SeenNamesTest, TheHashIgnoresTheGenerationByte) {
  NameKey key = MakeNameKey("SOME_SYSOP");
  NameKey marked = key;
  marked.bytes[kNameGenerationByte] = 77;
  EXPECT_EQ(NameKeyHash(key), NameKeyHash(marked));
  EXPECT_NE(NameKeyHash(key), NameKeyHash(MakeNameKey("SOME_SYSOQ")));
}

TEST(SeenNamesTest, AResetForgetsTheBlock) {
  SeenNames seen;
  ResetSeenNames(seen);
  EXPECT_FALSE(Seen(seen, "A"));
  ResetSeenNames(seen);
  EXPECT_EQ(seen.count, 0);
  EXPECT_FALSE(Seen(seen, "A"));
  EXPECT_TRUE(Seen(seen, "A"));
}

TEST(SeenNamesTest, ABlockOfManyNamesGrowsTheTableAndLosesNone) {
  SeenNames seen;
  ResetSeenNames(seen);
  // Enough names for the table to grow twofold and then fourfold.
  const int kNames = 100000;
  for (int i = 0; i < kNames; ++i) {
    ASSERT_FALSE(Seen(seen, "SYSOP_" + std::to_string(i))) << i;
  }
  EXPECT_EQ(seen.count, kNames);
  for (int i = 0; i < kNames; ++i) {
    ASSERT_TRUE(Seen(seen, "SYSOP_" + std::to_string(i))) << i;
  }
  EXPECT_FALSE(Seen(seen, "SYSOP_" + std::to_string(kNames)));
  // Names of the grown block are gone after the next reset.
  ResetSeenNames(seen);
  EXPECT_FALSE(Seen(seen, "SYSOP_0"));
  EXPECT_FALSE(Seen(seen, "SYSOP_" + std::to_string(kNames - 1)));
}

TEST(SeenNamesTest, NamesOfEarlierBlocksStayGoneWhenTheTableGrows) {
  SeenNames seen;
  ResetSeenNames(seen);
  EXPECT_FALSE(Seen(seen, "OLD_BLOCK"));
  ResetSeenNames(seen);
  for (int i = 0; i < 4 * kSeenNamesInitialSlots; ++i) {
    // Appended rather than "N" + to_string(i), which g++ 12 misreads as an
    // overlapping copy (-Wrestrict) at -O3.
    std::string name = "N";
    name += std::to_string(i);
    Seen(seen, name);
  }
  EXPECT_FALSE(Seen(seen, "OLD_BLOCK"));
}

TEST(SeenNamesTest, ANameStaysGoneHoweverManyBlocksLater) {
  // A block's mark comes round again after 255 blocks, when the table is
  // cleared; a name stored under any mark, looked up that many blocks later
  // and one more, is new.
  for (int start = 0; start < 256; ++start) {
    for (int later : {1, 254, 255, 256, 510, 511}) {
      SeenNames seen;
      ResetSeenNames(seen);
      for (int block = 0; block < start; ++block) ResetSeenNames(seen);
      ASSERT_FALSE(Seen(seen, "EARLIER"));
      for (int block = 0; block < later; ++block) ResetSeenNames(seen);
      ASSERT_FALSE(Seen(seen, "EARLIER")) << start << " " << later;
      ASSERT_TRUE(Seen(seen, "EARLIER")) << start << " " << later;
    }
  }
}

TEST(SeenNamesTest, AgreesWithAPlainSetOverBlocksOfEverySize) {
  // Blocks from empty to several growths, table kept or given back, marks
  // wrapping; names of 0 to 40 bytes from a small alphabet, zero bytes
  // included, so that many share their first bytes.
  SeenNames seen;
  std::set<std::string> model;
  uint64_t state = 12345;
  auto next = [&state](uint32_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((state >> 33) % n);
  };
  ResetSeenNames(seen);
  for (int block = 0; block < 700; ++block) {
    const uint32_t names = block % 50 == 7 ? 3000 + next(9000) : next(40);
    const uint32_t alphabet = 2 + next(4);
    for (uint32_t k = 0; k < names * 2; ++k) {
      std::string name;
      const uint32_t length = next(41);
      for (uint32_t i = 0; i < length; ++i) {
        name += static_cast<char>("\0aZ\xE0"[next(alphabet) % 4]);
      }
      if (k % 2 == 0) name += std::to_string(next(names + 1));
      const std::string held = name.substr(0, 30);
      const bool known = held.empty() || !model.insert(held).second;
      ASSERT_EQ(Seen(seen, name), known) << block << " " << k;
    }
    ResetSeenNames(seen);
    model.clear();
  }
}

}  // namespace
}  // namespace quill
