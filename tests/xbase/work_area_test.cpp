/*
 * Exercises a work area over small tables: walking records and the BOF/EOF flags in natural and
 * index order, seeks, keeping indexes in step through appends, key changes and pack, relations
 * that move a child area, and alias and area lookup in the workspace. The fixture's makeTable
 * creates and fills a table in a free area and closes it again, so each test opens the file
 * itself, mostly in area 1. walk collects CODE values from top to end, or from bottom back to the
 * beginning, in whatever order is current.
 */
#include "xbase/work_area.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>

#include "support/test_support.h"
#include "xbase/error.h"
#include "xbase/workspace.h"

namespace {

using namespace xbase;
using testsupport::concatKey;
using testsupport::TempDir;

class WorkAreaTest : public ::testing::Test {
 protected:
  // A table of codes and names; keys of the rows given, appended in that order.
  void makeTable(const std::string& name, const std::vector<std::string>& codes) {
    DbfTable::create(dir.file(name + ".dbf"), {{"CODE", 'C', 3, 0}, {"NAME", 'C', 10, 0}, {"QTY", 'N', 5, 0}});
    // Closing the table at the end leaves this area free again for the test's own use of the file.
    WorkArea& a = ws.area(ws.freeArea());
    a.use(dir.file(name + ".dbf"), OpenMode::Exclusive);
    for (const auto& c : codes) {
      // Records are appended in the order given, so natural order equals the list; QTY is never
      // set here.
      ASSERT_TRUE(a.append());
      a.put("CODE", Value::text(c));
      a.put("NAME", Value::text(std::string("name ").append(c)));
    }
    a.close();
  }
  std::vector<std::string> walk(WorkArea& a, bool backward = false) {
    std::vector<std::string> out;
    if (backward) {
      // The loop ends on the skip that sets BOF, which leaves the area on the first record, so the
      // first code is not collected twice.
      for (a.goBottom(); !a.bof(); a.skip(-1)) out.push_back(a.get("CODE").asText());
    } else {
      for (a.goTop(); !a.eof(); a.skip(1)) out.push_back(a.get("CODE").asText());
    }
    return out;
  }
  TempDir dir;
  Workspace ws;
};

TEST_F(WorkAreaTest, NavigationFlagsInNaturalAndIndexOrder) {
  makeTable("t", {"AB9", "AA1", "AC1", "AB1"});
  WorkArea& a = ws.area(1);
  ASSERT_EQ(a.use(dir.file("t.dbf"), OpenMode::Shared), OpenResult::Opened);
  // The alias comes from the file name in capitals: "t.dbf" gives "T".
  EXPECT_EQ(a.alias(), "T");
  EXPECT_EQ(walk(a), (std::vector<std::string>{"AB9", "AA1", "AC1", "AB1"}));
  // The walk that follows is in key order, so the index just created has become the controlling
  // order.
  a.createIndex(dir.file("t.ntx"), "CODE", concatKey({"CODE"}));
  EXPECT_EQ(walk(a), (std::vector<std::string>{"AA1", "AB1", "AB9", "AC1"}));
  EXPECT_EQ(walk(a, true), (std::vector<std::string>{"AC1", "AB9", "AB1", "AA1"}));

  a.goTop();
  a.skip(-1);  // before the first record: BOF, still on the first record
  EXPECT_TRUE(a.bof());
  EXPECT_EQ(a.get("CODE").asText(), "AA1");
  a.goBottom();
  a.skip(1);
  EXPECT_TRUE(a.eof());
  // At end of file the record number is one past the last (4 records give 5), and fields read as
  // blanks of their width, "   " for the 3-wide CODE.
  EXPECT_EQ(a.recNo(), 5u);
  EXPECT_EQ(a.get("CODE").asText(), "   ");
  a.skip(-1);  // from end of file back onto the last record
  EXPECT_FALSE(a.eof());
  EXPECT_EQ(a.get("CODE").asText(), "AC1");

  // Seeks: exact, prefix, soft to the next greater key, soft past the end.
  struct Case {
    const char* key;
    bool soft, found, eof;
    const char* code;
  } cases[] = {
      {"AB9", false, true, false, "AB9"}, {"AB", false, true, false, "AB1"},
      {"AB5", false, false, true, "   "}, {"AB5", true, false, false, "AB9"},
      {"AC", true, true, false, "AC1"},   {"AD", true, false, true, "   "},
      {"A", true, true, false, "AA1"},    {"", true, true, false, "AA1"},
  };
  // A plain seek that misses goes to EOF with blank fields; a soft seek that misses stands on the
  // next greater key but still returns false; "AB" matches AB1 as the first key beginning with it,
  // and the empty key matches the first record.
  for (const auto& c : cases) {
    EXPECT_EQ(a.seek(c.key, c.soft), c.found) << c.key;
    EXPECT_EQ(a.eof(), c.eof) << c.key;
    EXPECT_EQ(a.get("CODE").asText(), c.code) << c.key;
  }
}

TEST_F(WorkAreaTest, EmptyTable) {
  makeTable("e", {});
  WorkArea& a = ws.area(1);
  a.use(dir.file("e.dbf"), OpenMode::Shared);
  a.createIndex(dir.file("e.ntx"), "CODE", concatKey({"CODE"}));
  a.goTop();
  // On an empty table goTop sets both BOF and EOF at once.
  EXPECT_TRUE(a.bof());
  EXPECT_TRUE(a.eof());
  a.skip(1);
  EXPECT_TRUE(a.eof());
  a.skip(-1);
  EXPECT_TRUE(a.bof());
  EXPECT_FALSE(a.seek("A", true));
  EXPECT_TRUE(a.eof());
}

TEST_F(WorkAreaTest, IndexesFollowAppendsKeyChangesAndPack) {
  makeTable("t", {"B01", "A01", "C01"});
  WorkArea& a = ws.area(1);
  a.use(dir.file("t.dbf"), OpenMode::Shared);
  a.createIndex(dir.file("t1.ntx"), "CODE", concatKey({"CODE"}));
  a.createIndex(dir.file("t2.ntx"), "NAME", concatKey({"NAME"}));
  // The indexes are then opened again from their files, so the checks below run on indexes read
  // back rather than just built.
  a.clearIndexes();
  a.openIndex(dir.file("t1.ntx"), concatKey({"CODE"}));
  a.openIndex(dir.file("t2.ntx"), concatKey({"NAME"}));
  ASSERT_TRUE(a.append());
  a.put("CODE", Value::text("A00"));
  a.put("NAME", Value::text("zz"));
  a.commit(Durability::Durable);
  a.unlock();
  EXPECT_EQ(walk(a), (std::vector<std::string>{"A00", "A01", "B01", "C01"}));
  // Change the key of the current record: it stays current, at its new place in the order.
  ASSERT_TRUE(a.seek("B01"));
  // In shared use the record is locked before the put; without an argument the current record is
  // the one locked.
  ASSERT_TRUE(a.lockRecord());
  a.put("CODE", Value::text("D01"));
  a.commit(Durability::Durable);
  a.unlock();
  EXPECT_EQ(a.get("CODE").asText(), "D01");
  a.skip(-1);
  EXPECT_EQ(a.get("CODE").asText(), "C01");
  EXPECT_EQ(walk(a), (std::vector<std::string>{"A00", "A01", "C01", "D01"}));
  a.setOrder(2);
  // Only CODE was changed, so D01 still carries the name "name B01": "name A01" < "name B01" <
  // "name C01" < "zz" gives A01, D01, C01, A00.
  EXPECT_EQ(walk(a), (std::vector<std::string>{"A01", "D01", "C01", "A00"}));
  // Deletion marks are visited like all other records; pack removes them and rebuilds.
  a.setOrder(1);
  ASSERT_TRUE(a.seek("A01"));
  ASSERT_TRUE(a.lockRecord());
  a.setDeleted(true);
  a.unlock();
  EXPECT_EQ(walk(a).size(), 4u);
  a.close();
  // Pack runs on the table reopened exclusively, with both indexes opened so that it rebuilds
  // them.
  a.use(dir.file("t.dbf"), OpenMode::Exclusive);
  a.openIndex(dir.file("t1.ntx"), concatKey({"CODE"}));
  a.openIndex(dir.file("t2.ntx"), concatKey({"NAME"}));
  a.pack();
  EXPECT_EQ(walk(a), (std::vector<std::string>{"A00", "C01", "D01"}));
  for (int o = 1; o <= 2; ++o)
    EXPECT_TRUE(a.index(o).verify(3, [&](uint32_t r, char* out) {
      a.table().goTo(r);
      std::string k = o == 1 ? std::string(a.table().raw(0)) : std::string(a.table().raw(1));
      std::memcpy(out, k.data(), k.size());
    }).empty());
}

TEST_F(WorkAreaTest, RelationsMoveTheChild) {
  makeTable("parent", {"P01", "P02", "P03"});
  makeTable("child", {"P03", "P01"});
  WorkArea& p = ws.area(1);
  WorkArea& c = ws.area(2);
  p.use(dir.file("parent.dbf"), OpenMode::Shared);
  c.use(dir.file("child.dbf"), OpenMode::Shared);
  c.createIndex(dir.file("child.ntx"), "CODE", concatKey({"CODE"}));
  // Each parent move seeks the parent's CODE in the child's index. The child holds P03 as record 1
  // and P01 as record 2, so P01 finds record 2, P02 finds nothing (EOF), and P03 finds record 1.
  p.setRelation(2, concatKey({"CODE"}));
  p.goTop();
  EXPECT_TRUE(c.found());
  EXPECT_EQ(c.recNo(), 2u);
  p.skip();
  EXPECT_TRUE(c.eof());
  p.skip();
  EXPECT_EQ(c.recNo(), 1u);
  p.skip();  // parent at end of file: child too
  EXPECT_TRUE(c.eof());
}

TEST_F(WorkAreaTest, AliasesAndAreas) {
  makeTable("t", {"A"});
  ws.area(1).use(dir.file("t.dbf"), OpenMode::Shared, "wdata");
  // Alias lookup ignores case: "WData" finds the alias given as "wdata".
  EXPECT_EQ(ws.find("WData"), &ws.area(1));
  ws.select("wdata");
  EXPECT_EQ(ws.currentNumber(), 1);
  EXPECT_EQ(ws.freeArea(), 2);
  // A second area cannot take an alias already in use, even written in other capitals.
  EXPECT_THROW(ws.area(2).use(dir.file("t.dbf"), OpenMode::Shared, "WDATA"), Error);
  EXPECT_THROW(ws.area(256), Error);
  EXPECT_THROW(ws.select("nothing"), Error);
  // An index whose expression cannot be compiled (no compiler installed) is an error.
  ws.area(1).createIndex(dir.file("t.ntx"), "CODE", concatKey({"CODE"}));
  ws.area(1).clearIndexes();
  // Without a key function, opening an index needs the workspace's key compiler, and none is set
  // yet.
  EXPECT_THROW(ws.area(1).openIndex(dir.file("t.ntx")), Error);
  ws.setKeyCompiler([](const std::string& expr, WorkArea&) {
    EXPECT_EQ(expr, "CODE");
    return concatKey({"CODE"});
  });
  ws.area(1).openIndex(dir.file("t.ntx"));
  EXPECT_TRUE(ws.area(1).seek("A"));
  ws.closeAll();
  // closeAll also drops every alias.
  EXPECT_EQ(ws.find("wdata"), nullptr);
}

}  // namespace
