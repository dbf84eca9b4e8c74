#include "count/piece_count.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "testing/plain_count.h"

namespace quill {
namespace {

// Counts `lines` in pieces cut before the lines numbered in `cuts` (each a
// Boss line, ascending; a number twice gives an empty piece), each piece
// by a counter of its own, and joins them.
ListCounts CountInPieces(const std::vector<std::string>& lines,
                         const std::vector<size_t>& cuts,
                         const std::vector<Str30>& not_points) {
  PieceJoin join;
  PieceCounter counter;
  size_t line = 0;
  int64_t offset = 0;
  for (size_t piece = 0; piece <= cuts.size(); ++piece) {
    const size_t end = piece < cuts.size() ? cuts[piece] : lines.size();
    StartPiece(counter, not_points, offset);
    for (; line < end; ++line) {
      CountLine(counter.counter, lines[line]);
      offset += static_cast<int64_t>(lines[line].size() + 2);
    }
    JoinPiece(join, EndPiece(counter));
  }
  return EndPieces(join);
}

std::string Text(const ListCounts& counts) {
  return std::to_string(counts.nodes) + " " + std::to_string(counts.points) +
         " " + std::to_string(counts.real_points) +
         (counts.out_of_memory ? " out of memory" : "");
}

TEST(PieceCountTest, PiecesCutAtAnyBossLinesCountAsTheWholeList) {
  const std::vector<std::string> lists[] = {
      // One net over every cut, a name again in each piece.
      {";A list", "Boss,2:5020/1", "Point,1,a,b,John,x", "Boss,2:5020/2",
       "Point,1,a,b,John,x", "Point,2,a,b,Jim,x", "Boss,2:5020/3",
       "Point,1,a,b,JOHN,x", "Boss,2:5020/4", "Point,1,a,b,Ann,x"},
      // Nets that change, and come back: a new block each time.
      {"Boss,2:5020/1", "Point,1,a,b,John,x", "Boss,2:5030/1",
       "Point,1,a,b,John,x", "Boss,2:5020/2", "Point,1,a,b,John,x",
       "Boss,2:5020/3", "Point,1,a,b,Jim,x"},
      // Points before the first Boss line, whose net 9999 goes on with them.
      {"Point,1,a,b,John,x", "Boss,2:9999/1", "Point,1,a,b,John,x",
       "Boss,2:9999/2", "Point,2,a,b,Reserved,x", "Boss,1:1/1",
       "Point,1,a,b,John,x"},
  };
  const std::vector<Str30> not_points = {MakeStr<30>("RESERVED")};
  for (const std::vector<std::string>& lines : lists) {
    std::string bytes;
    std::vector<size_t> boss_lines;
    for (size_t i = 0; i < lines.size(); ++i) {
      bytes += lines[i] + "\r\n";
      if (lines[i].starts_with("Boss,") && i > 0) boss_lines.push_back(i);
    }
    const std::string whole = Text(CountBytesPlainly(bytes, not_points));
    SCOPED_TRACE(lines[0]);
    // Every set of cuts at the Boss lines, and each cut made twice.
    for (unsigned set = 0; set < (1u << boss_lines.size()); ++set) {
      std::vector<size_t> cuts, twice;
      for (size_t b = 0; b < boss_lines.size(); ++b) {
        if ((set >> b & 1) == 0) continue;
        cuts.push_back(boss_lines[b]);
        twice.push_back(boss_lines[b]);
        twice.push_back(boss_lines[b]);
      }
      EXPECT_EQ(Text(CountInPieces(lines, cuts, not_points)), whole) << set;
      EXPECT_EQ(Text(CountInPieces(lines, twice, not_points)), whole) << set;
    }
  }
}

TEST(PieceCountTest, TheJoinKeepsOnlyWhatTheOpenBlockNeeds) {
  // A long list in many pieces: what the pieces kept of blocks already
  // counted is given back as the join goes on.
  PieceJoin join;
  PieceCounter counter;
  for (int piece = 0; piece < 1000; ++piece) {
    StartPiece(counter, {}, piece * 100);
    const std::string boss = "Boss,2:" + std::to_string(5000 + piece) + "/1";
    CountLine(counter.counter, boss);
    CountLine(counter.counter,
              "Point,1,a,b,Sysop_" + std::to_string(piece) + ",x");
    JoinPiece(join, EndPiece(counter));
    EXPECT_LE(join.kept.size(), 2u) << piece;
  }
  EXPECT_EQ(Text(EndPieces(join)), "1000 1000 1000");
}

}  // namespace
}  // namespace quill
