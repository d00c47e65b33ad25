/*
 * Drives the counter table through RunningNumbers: next with 'R' reads a counter's six-digit
 * number without moving it, and with 'W' takes the number and advances the counter; counters and
 * changeCounters read and write all nine counters at once. The fixture writes the table before
 * each test, so every counter starts at a known value. Most tests also check what the operator was
 * told through the scripted ui, and that no work area is left open.
 */
#include "storage/running_numbers.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>

#include "storage/catalogue.h"
#include "support/yard_fixture.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;

class RunningNumbersTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  // Nine counter records, each at 000001 except record 2 at 999999, so one test can cross the wrap
  // after six nines.
  RunningNumbersTest() {
    DbfTable::create(dir.file("consec.dbf"), storage::findTable("CONSEC")->fields);
    DbfTable t;
    t.open(dir.file("consec.dbf"), OpenMode::Exclusive);
    for (int n = 1; n <= 9; ++n) {
      t.appendBlank();
      t.put(0, Value::text(n == 2 ? "999999" : "000001"));
    }
  }
  storage::RunningNumbers& numbers = station.numbers();
};

TEST_F(RunningNumbersTest, ReadTakeAndWrap) {
  // 'R' only reads, so counter 1 stays at 000001 until 'W' takes it; after two takes it reads
  // 000003.
  EXPECT_EQ(numbers.next('R', 1), "000001");
  EXPECT_EQ(numbers.next('R', 1), "000001");
  EXPECT_EQ(numbers.next('W', 1), "000001");
  EXPECT_EQ(numbers.next('W', 1), "000002");
  EXPECT_EQ(numbers.next('R', 1), "000003");
  // Counter 2 is taken at 999999 and wraps to 000000, which can then be taken like any other
  // number.
  EXPECT_EQ(numbers.next('W', 2), "999999");
  EXPECT_EQ(numbers.next('R', 2), "000000");  // a number like any other
  EXPECT_EQ(numbers.next('W', 2), "000000");
  EXPECT_EQ(numbers.next('R', 2), "000001");
  // Counter 10 does not exist: next gives nothing and tells the operator once, the only message in
  // this test.
  EXPECT_FALSE(numbers.next('R', 10));  // no such counter
  EXPECT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(ws.freeArea(), 1);  // nothing left open
}

// The settings read the nine counters and write back those the operator changed: a counter
// another station advanced meanwhile stays as that station left it.
TEST_F(RunningNumbersTest, TheSettingsReadAndChangeTheCounters) {
  const std::optional<std::array<double, 9>> read = numbers.counters();
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (std::array<double, 9>{1, 999999, 1, 1, 1, 1, 1, 1, 1}));
  std::array<double, 9> changed = *read;
  changed[0] = 125;
  changed[1] = 1000000;
  // Counter 3 moves from 1 to 2 after the read. Because changed still holds the 1 that was read
  // there, changeCounters leaves it at 2, while counters 1 and 2 take 125 and 1000000, the latter
  // reading back as 000000.
  EXPECT_EQ(numbers.next('W', 3), "000001");  // another station meanwhile
  EXPECT_TRUE(numbers.changeCounters(*read, changed));
  EXPECT_EQ(numbers.next('R', 1), "000125");
  EXPECT_EQ(numbers.next('R', 2), "000000");
  EXPECT_EQ(numbers.next('R', 3), "000002");
  EXPECT_TRUE(ui.said.empty());
  EXPECT_EQ(ws.freeArea(), 1);

  WorkArea& holder = ws.area(5);
  // Area 5 holds the table under another alias, so both calls fail without a message of their own.
  holder.use(dir.file("consec.dbf"), OpenMode::Shared, "OTHER");
  EXPECT_EQ(numbers.counters(), std::nullopt);
  EXPECT_FALSE(numbers.changeCounters(*read, changed));
  EXPECT_TRUE(ui.said.empty());  // the settings say why themselves
}

TEST_F(RunningNumbersTest, HeldElsewhereForTenSeconds) {
  WorkArea& holder = ws.area(5);
  holder.use(dir.file("consec.dbf"), OpenMode::Shared, "OTHER");  // another station's open
  EXPECT_EQ(numbers.next('W', 1), std::nullopt);
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(cp874ToUtf8(ui.said[0].text), "แฟ้มเลขใบชั่งไม่สามารถเปิดได้");
  // The wait runs on the fake clock, so at least ten seconds pass without the test actually taking
  // them.
  EXPECT_GE(clock.monotonicMs(), 10000);
}

TEST_F(RunningNumbersTest, TwoProcessesNeverGetTheSameNumber) {
  testsupport::Pipe results;
  const int kEach = 40;
  std::set<std::string> seen;
  const std::vector<int> statuses = testsupport::runChildrenAtOnce(
      2,
      [&](int) {
        platform::SystemClock real;
        Workspace w;
        Runtime r(w, real);
        r.vars().declarePublic("CDRV1") = Value::text(".\\");
        testsupport::ScriptedOperator quiet;
        storage::TableAccess acc(r, quiet, real, paths);
        storage::RunningNumbers mine(r, acc, quiet);
        for (int i = 0; i < kEach; ++i) {
          auto n = mine.next('W', 3);
          std::string s = n.value_or("XXXXXX");
          results.send(s);  // whole, so that the two children's numbers do not interleave
        }
        return 0;
      },
      [&] {
        for (int i = 0; i < 2 * kEach; ++i) {
          std::string s;
          // Each number arrives as six single receives; XXXXXX marks a take that failed.
          for (int k = 0; k < 6; ++k) s += results.receive();
          EXPECT_NE(s, "XXXXXX");
          EXPECT_TRUE(seen.insert(s).second) << s;
        }
      });
  EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
  // Counter 3 started at 1 and the children took 80 numbers between them, so it now reads 000081.
  EXPECT_EQ(numbers.next('R', 3), "000081");
}

}  // namespace
