/*
 * Exercises TableAccess against tables in a temporary folder: OPEN with its index building and
 * name checks, E_SEEK past a key prefix, and NET_USE, REC_LOCK, ADD_REC and FIL_LOCK retrying
 * while a child process holds the table, a record or the append lock. The waits run on a fake
 * clock. The scripted operator records each message and counts screen refreshes, so a test can end
 * a wait by releasing the child at a chosen refresh.
 */
#include "storage/table_access.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scripted_operator.h"
#include "support/test_support.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;
using testsupport::Pipe;
using testsupport::TempDir;

class TableAccessTest : public ::testing::Test {
 protected:
  static platform::PathMap folderOf(const TempDir& d) {
    platform::PathMap p;
    p.workDir = d.path();
    return p;
  }
  // Creates a table with a three-character CODE and a NAME, one record per code with NAME left
  // blank; the file gets an upper-case .DBF suffix.
  void makeCodes(const std::string& name, std::vector<std::string> codes) {
    DbfTable::create(dir.file(name + ".DBF"), {{"CODE", 'C', 3, 0}, {"NAME", 'C', 10, 0}});
    DbfTable t;
    t.open(dir.file(name + ".DBF"), OpenMode::Exclusive);
    for (const auto& c : codes) {
      t.appendBlank();
      t.put(0, Value::text(c));
    }
  }
  std::string utf8(const std::string& s) { return cp874ToUtf8(s); }
  // Runs meanwhile while a child process holds the table (or a record of it); the child lets go
  // when meanwhile sends on release, or when meanwhile has ended.
  void whileHeldInChild(const std::function<void(Workspace&)>& hold, const std::function<void(Pipe&)>& meanwhile) {
    Pipe ready, release;
    const std::vector<int> statuses = testsupport::runChildrenAtOnce(
        1,
        [&](int) {
          Workspace other;
          hold(other);
          ready.send('r');
          release.receive();
          return 0;
        },
        [&] {
          // Waits until the child reports its hold, so meanwhile never runs before the hold is in
          // place.
          ready.receive();
          meanwhile(release);
          release.send('x');
        });
    EXPECT_EQ(statuses, std::vector<int>{0});
  }
  TempDir dir;
  platform::FakeClock clock{{2024, 3, 1, 9, 0, 0}};
  platform::PathMap paths = folderOf(dir);
  Workspace ws;
  Runtime rt{ws, clock};
  testsupport::ScriptedOperator ui;
  // Declared last because members are initialised in declaration order, and access takes rt, ui,
  // clock and paths.
  storage::TableAccess access{rt, ui, clock, paths};
};

TEST_F(TableAccessTest, OpenReportsAMissingTableAndCreatesNothing) {
  // There is no FARMER table, so OPEN fails, its one message names the table under the opening
  // title, and the folder stays empty: no index was made either.
  EXPECT_FALSE(access.OPEN(".\\", "Farmer", "code", false, "Farmer", "Farmer"));
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(utf8(ui.said[0].text), "ไม่พบแฟ้ม Farmer");
  EXPECT_EQ(utf8(ui.said[0].title), "ส่วนการเปิดแฟ้ม");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(TableAccessTest, OpenBuildsTheIndexWhenMissingAndAlwaysWhenExclusive) {
  makeCodes("FARMER", {"B02", "A01", "C03"});
  ASSERT_TRUE(access.OPEN(".\\", "Farmer", "code", false, "Farmer", "Farmer")) << (ui.said.empty() ? "" : utf8(ui.said[0].text));
  EXPECT_TRUE(std::filesystem::exists(dir.file("farmer.ntx")));  // built, in lower case
  WorkArea& a = ws.current();
  EXPECT_EQ(a.alias(), "FARMER");
  a.goTop();
  // goTop follows the new index, so A01 comes first even though B02 was written first.
  EXPECT_EQ(a.get("CODE").asText(), "A01");
  a.close();
  // A damaged index is rebuilt by an exclusive open.
  testsupport::writeFile(dir.file("farmer.ntx"), std::string(2048, 'x'));
  // The fourth argument asks for exclusive use; verify(3) finding no fault shows the 2048 bytes of
  // junk were replaced by an index over the three records.
  ASSERT_TRUE(access.OPEN(".\\", "FARMER", "code", true, "Farmer", "FARMER"));
  EXPECT_TRUE(ws.current().index(1).verify(3).empty());
  EXPECT_TRUE(ui.said.empty());
  // Opening again under the same alias closes the first copy: one area holds it.
  ASSERT_TRUE(access.OPEN(".\\", "Farmer", "code", false, "Farmer", "Farmer"));
  // Counts the open areas among the first ten; the second OPEN under the alias Farmer closed the
  // first copy.
  int open = 0;
  for (int n = 1; n <= 10; ++n) open += ws.area(n).isOpen();
  EXPECT_EQ(open, 1);
}

TEST_F(TableAccessTest, OpenRefusesNamesThatLeaveTheFolder) {
  makeCodes("FARMER", {"A01"});
  // A table name that climbs out of the folder is refused, and so is an alias containing a path
  // separator.
  EXPECT_FALSE(access.OPEN(".\\", "..\\FARMER", "code", false, "Farmer", "Farmer"));
  EXPECT_FALSE(access.OPEN(".\\", "FARMER", "code", false, "Farmer", "../x"));
  EXPECT_FALSE(ws.find("FARMER"));
}

TEST_F(TableAccessTest, ESeekStopsAfterEveryKeyWithThePrefix) {
  // Index order is AA1, AB1, AB9, AC1, then the B followed by two top bytes.
  makeCodes("T", {"AB9", "AC1", "AA1", "AB1", "B\xff\xff"});
  ASSERT_TRUE(access.OPEN(".\\", "T", "code", false, "T", "T"));
  WorkArea& a = ws.current();
  struct Case {
    std::string prefix;
    std::string code;  // "" for end of file
  } cases[] = {{"AB", "AC1"}, {"A", "B\xff\xff"}, {"AC1", "B\xff\xff"}, {"", ""}, {"A\xff", ""}, {"\xff", ""}, {"AA", "AB1"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(access.E_SEEK(c.prefix));
    if (c.code.empty()) EXPECT_TRUE(a.eof()) << c.prefix;
    else EXPECT_EQ(a.get("CODE").asText(), c.code) << c.prefix;
  }
}

TEST_F(TableAccessTest, NetUseGivesUpAfterItsLimitAndWaitsWithoutOne) {
  makeCodes("T", {"A01"});
  whileHeldInChild(
      [&](Workspace& other) { other.area(1).use(dir.file("T.DBF"), OpenMode::Exclusive); },
      [&](Pipe& release) {
        ws.select(1);
        // With a limit of 10 the open gives up after at least ten seconds on the fake clock and
        // leaves area 1 closed.
        EXPECT_FALSE(access.NET_USE(".\\T", false, 10, ""));
        EXPECT_GE(clock.monotonicMs(), 10000);
        EXPECT_FALSE(ws.area(1).isOpen());
        // Without a limit it keeps trying; the other station lets go after a while.
        ui.refreshes = 0;
        // The 200th refresh releases the child, so the NET_USE without a limit must keep retrying
        // until then, past the wait notice threshold.
        ui.onRefresh = [&](int n) {
          if (n == 200) release.send('x');
        };
        const int64_t before = clock.monotonicMs();
        EXPECT_TRUE(access.NET_USE(".\\T", false, 0, "mine"));
        // The alias mine comes back upper-cased.
        EXPECT_EQ(ws.current().alias(), "MINE");
        EXPECT_GE(clock.monotonicMs() - before, storage::TableAccess::kWaitNoticeMs);
        // The operator was told which table it waited for, and the notice was cleared.
        ASSERT_GE(ui.said.size(), 2u);
        EXPECT_NE(utf8(ui.said[0].text).find("T"), std::string::npos);
        EXPECT_EQ(ui.said.back().text, "");
      });
}

TEST_F(TableAccessTest, RecordLockAndAppendWaitForTheOtherStation) {
  makeCodes("T", {"A01", "A02"});
  whileHeldInChild(
      [&](Workspace& other) {
        other.area(1).use(dir.file("T.DBF"), OpenMode::Shared);
        other.area(1).lockRecord(2);
        platform::File header;  // and the append lock, as a station in the middle of an append
        // Static, so the file and the byte lock it holds at kLockBase outlive the lambda while the
        // child waits for release.
        static platform::File keep;
        keep.open(dir.file("T.DBF"), platform::File::Access::ReadWrite);
        keep.tryLockRange(kLockBase, 1, platform::File::LockKind::Exclusive);
      },
      [&](Pipe& release) {
        ASSERT_TRUE(access.OPEN(".\\", "T", "code", false, "T", "T"));
        WorkArea& a = ws.current();
        a.goTo(2);
        // Record 2 and the append lock are both held elsewhere, so the limited attempts both fail.
        EXPECT_FALSE(access.REC_LOCK(2));
        EXPECT_FALSE(access.ADD_REC(2));
        a.goTo(1);
        // Record 1 is free, so the lock without a limit succeeds at once.
        EXPECT_TRUE(access.REC_LOCK(0));  // another record is free
        a.goTo(2);
        ui.refreshes = 0;
        // The fifth refresh releases the child; REC_LOCK(0) then gets record 2, ADD_REC appends
        // record 3, and FIL_LOCK gets the whole table.
        ui.onRefresh = [&](int n) {
          if (n == 5) release.send('x');
        };
        EXPECT_TRUE(access.REC_LOCK(0));
        EXPECT_TRUE(access.ADD_REC(0));
        EXPECT_EQ(a.recNo(), 3u);
        EXPECT_TRUE(access.FIL_LOCK(1));
      });
}

}  // namespace
