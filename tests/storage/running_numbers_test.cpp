#include "storage/running_numbers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "storage/catalogue.h"
#include "support/yard_fixture.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;

class RunningNumbersTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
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
  EXPECT_EQ(numbers.CONSEC("R", 1), "000001");
  EXPECT_EQ(numbers.CONSEC("R", 1), "000001");
  EXPECT_EQ(numbers.CONSEC("W", 1), "000001");
  EXPECT_EQ(numbers.CONSEC("W", 1), "000002");
  EXPECT_EQ(numbers.CONSEC("R", 1), "000003");
  EXPECT_EQ(numbers.CONSEC("W", 2), "999999");
  EXPECT_EQ(numbers.CONSEC("R", 2), "000000");
  EXPECT_FALSE(numbers.next('R', 10));  // no such counter
  EXPECT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(ws.freeArea(), 1);  // nothing left open
}

TEST_F(RunningNumbersTest, HeldElsewhereForTenSeconds) {
  WorkArea& holder = ws.area(5);
  holder.use(dir.file("consec.dbf"), OpenMode::Shared, "OTHER");  // another station's open
  EXPECT_EQ(numbers.CONSEC("W", 1), "000000");
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(cp874ToUtf8(ui.said[0].text), "แฟ้มเลขใบชั่งไม่สามารถเปิดได้");
  EXPECT_GE(clock.monotonicMs(), 10000);
}

TEST_F(RunningNumbersTest, TwoProcessesNeverGetTheSameNumber) {
  testsupport::Pipe results;
  const int kEach = 40;
  std::vector<pid_t> kids;
  for (int p = 0; p < 2; ++p) {
    pid_t pid = ::fork();
    if (pid == 0) {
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
        for (char c : s) results.send(c);
      }
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  std::set<std::string> seen;
  for (int i = 0; i < 2 * kEach; ++i) {
    std::string s;
    for (int k = 0; k < 6; ++k) s += results.receive();
    EXPECT_NE(s, "XXXXXX");
    EXPECT_TRUE(seen.insert(s).second) << s;
  }
  for (pid_t k : kids) ::waitpid(k, nullptr, 0);
  EXPECT_EQ(numbers.CONSEC("R", 3), "000081");
}

}  // namespace
