/*
 * Checks the change log byte for byte by writing it to files in memory and reading the text back.
 * Each test builds an entry or a run from literals, passes it through the helpers and compares the
 * JSON, in whole or in the part that matters. Member order and the closing newline are thus fixed
 * too, and a change to either must be made here as well.
 */
#include "report/change_log.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/version.h"
#include "testing/example_record.h"
#include "testing/memory_files.h"

namespace quill {
namespace {

// The log `write` writes.
template <typename Write>
std::string Log(Write write) {
  // Each object is built on the one before it, so this order of declaration lets the log go first
  // and the memory files last.
  MemoryFiles memory;
  IoContext io{memory};
  TextFile log{io};
  CreateForWriting(log, "log");
  write(log);
  CloseTextFile(log);
  return memory.Get("log");
}

// The braces at the callers fill ReportEntry in its own order: kind, in_node, node, old line, new
// line. An empty string stands for the side the entry lacks.
std::string Entry(const ReportEntry& entry) {
  return Log([&](TextFile& log) { WriteLogEntry(log, entry); });
}

// With no old line there is neither an "old" side nor a "fields" list, and both fields after the
// speed become flags.
TEST(ChangeLogTest, ANewPointWithItsFieldsAndFlags) {
  EXPECT_EQ(
      Entry({EntryKind::kNew, true, "2:5020/100", "",
             "Point,3,Gamma,Town,Jim_Brown,-Unpublished-,9600,XA,V34"}),
      R"({"node":"2:5020/100","point":3,"change":"new","new":{"keyword":"Point",)"
      R"("number":"3","system":"Gamma","location":"Town","sysop":"Jim_Brown",)"
      R"("phone":"-Unpublished-","speed":"9600","flags":["XA","V34"],)"
      R"("line":"Point,3,Gamma,Town,Jim_Brown,-Unpublished-,9600,XA,V34"}})"
      "\n");
}

// The first line ends after its third field, so the other named fields are empty strings and the
// flags an empty list.
TEST(ChangeLogTest, ADeletedLineOfFewFieldsAndEmptyFlags) {
  EXPECT_EQ(
      Entry({EntryKind::kDeleted, true, "2:5030/33", ",1,Pulkovo", ""}),
      R"({"node":"2:5030/33","point":1,"change":"deleted","old":{"keyword":"",)"
      R"("number":"1","system":"Pulkovo","location":"","sysop":"","phone":"",)"
      R"("speed":"","flags":[],"line":",1,Pulkovo"}})"
      "\n");
  // After the speed's comma ",CM,," is left, of which only CM is a flag. The number field "x" is
  // kept as text, while "point" becomes 0.
  EXPECT_EQ(Entry({EntryKind::kDeleted, true, "1:1/1",
                   "Down,x,S,L,O,P,300,,CM,,", ""}),
            R"({"node":"1:1/1","point":0,"change":"deleted","old":{)"
            R"("keyword":"Down","number":"x","system":"S","location":"L",)"
            R"("sysop":"O","phone":"P","speed":"300","flags":["CM"],)"
            R"("line":"Down,x,S,L,O,P,300,,CM,,"}})"
            "\n");
}

// The keyword, the sysop and the added CM flag differ. They are named in the order of the line's
// fields, with the flags last.
TEST(ChangeLogTest, AChangeNamesTheFieldsThatDiffer) {
  EXPECT_EQ(
      Entry({EntryKind::kChanged, true, "1:1/1", "Point,2,B,T,Ann,P,300,XA",
             "Hold,2,B,T,Bob,P,300,XA,CM"}),
      R"({"node":"1:1/1","point":2,"change":"changed","old":{"keyword":"Point",)"
      R"("number":"2","system":"B","location":"T","sysop":"Ann","phone":"P",)"
      R"("speed":"300","flags":["XA"],"line":"Point,2,B,T,Ann,P,300,XA"},)"
      R"("new":{"keyword":"Hold","number":"2","system":"B","location":"T",)"
      R"("sysop":"Bob","phone":"P","speed":"300","flags":["XA","CM"],)"
      R"("line":"Hold,2,B,T,Bob,P,300,XA,CM"},"fields":["keyword","sysop",)"
      R"("flags"]})"
      "\n");
  // Lines that differ in an empty field alone name none.
  const std::string log =
      Entry({EntryKind::kChanged, true, "1:1/1", "Point,2,B", "Point,2,B,,,"});
  // The closing brace is part of the search, since "fields" is the entry's last member.
  EXPECT_NE(log.find(R"("fields":[]})"), std::string::npos) << log;
}

// The second field goes by "address" on both sides. The old line has no system or location, which
// counts as a difference from the new line's values; the fields both lack do not.
TEST(ChangeLogTest, ANodeChangeHasNoPointAndItsAddress) {
  EXPECT_EQ(
      Entry({EntryKind::kNodeChanged, true, "2:5020/1", "Boss,2:5020/1",
             "Boss,2:5020/1,Moscow_BBS,Moscow"}),
      R"({"node":"2:5020/1","point":null,"change":"node","old":{)"
      R"("keyword":"Boss","address":"2:5020/1","system":"","location":"",)"
      R"("sysop":"","phone":"","speed":"","flags":[],"line":"Boss,2:5020/1"},)"
      R"("new":{"keyword":"Boss","address":"2:5020/1","system":"Moscow_BBS",)"
      R"("location":"Moscow","sysop":"","phone":"","speed":"","flags":[],)"
      R"("line":"Boss,2:5020/1,Moscow_BBS,Moscow"},"fields":["system",)"
      R"("location"]})"
      "\n");
}

TEST(ChangeLogTest, AnEntryBeforeAnyHeaderHasNoNode) {
  const std::string log =
      Entry({EntryKind::kNew, false, "", "", ",7,\"Q\\\xa0\x01"});
  // The 45 characters compared end with the brace that opens the new side. "node" is null because
  // in_node is false.
  EXPECT_EQ(log.substr(0, 45),
            R"({"node":null,"point":7,"change":"new","new":{)");
  EXPECT_NE(log.find(R"("system":"\"Q\\)"
                     "\u0430"
                     R"(\u0001")"),
            std::string::npos)
      << log;
}

// The new edition's name holds the code page 866 byte 8D, expected as a UTF-8 letter, and its
// empty date is expected as null. The version comes from the macro, so a new version needs no
// change here.
TEST(ChangeLogTest, TheRunObjectGivesTheHeadAndTheTotals) {
  const RunCounters counters = ExampleCounters();
  const std::string log = Log([&](TextFile& file) {
    WriteLogRun(file, {"OLD.PNT", "12/08/00 9:30:12 pm"}, {"\x8d.PNT", ""},
                counters);
  });
  EXPECT_EQ(log,
            R"({"run":{"editions":{"old":{"name":"OLD.PNT",)"
            R"("date":"12/08/00 9:30:12 pm"},"new":{"name":")"
            "\u041d"
            R"(.PNT","date":null}},"totals":{"nodes":{"old":120,"new":121},)"
            R"("points":{"old":1500,"new":1510},)"
            R"("real_points":{"old":900,"new":905},"deleted":3,)"
            R"("new":13,"changed":7},"quill":")" QUILL_VERSION R"("}})"
            "\n");
}

}  // namespace
}  // namespace quill
