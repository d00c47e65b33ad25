#include "weighing/calculation.h"
#include "platform/host_path.h"

#include <gtest/gtest.h>

#include "common/program_functions.h"
#include "shell/error_handler.h"
#include "support/defaulting_dialog.h"
#include "storage/catalogue.h"
#include "support/yard_fixture.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;

class CalculationTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  CalculationTest() {
    common::registerProgramFunctions(rt, services);
    vars({{"CAMTFIX", Value::number(2)}, {"CDECCOR", Value::text("N")}, {"CCUTTM", Value::text("24:00")},
          {"CSTEP", Value::number(2)}, {"CWIN", Value::number(15000)}, {"CWOUT", Value::number(5200)},
          {"CADJ_W", Value::number(300)}, {"CPRICE", Value::number(4500)}, {"CMOVE", Value::number(50)},
          {"CSCALE", Value::number(30)}, {"CADJ_M", Value::number(0)}, {"CCOMPANY", Value::text("M01")},
          {"CREMARK3", Value::text("")}});
  }
  void vars(std::vector<std::pair<const char*, Value>> list) {
    for (const auto& [name, value] : list) rt.vars().declarePublic(name) = value;
  }
  double var(const char* name) { return rt.vars().find(name)->asNumber(); }
  // A merchant table with one merchant current, and the day records with one of today (its money
  // figures by field).
  void merchant(double credit, const char* lock, std::vector<std::pair<const char*, double>> money) {
    std::vector<std::pair<const char*, Value>> day = {
        {"DATE", Value::date(julianFromYmd(2024, 3, 1))}, {"CODE", Value::text("M01")}, {"P_IN", Value::number(2000)}};
    for (const auto& [field, amount] : money) day.emplace_back(field, Value::number(amount, -1, 2));
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, Value>>>> rows = {
        {"COMPANY", {{"CODE", Value::text("M01")}, {"CREDIT", Value::number(credit)}, {"LOCK", Value::text(lock)}}},
        {"STATUS", day}};
    for (const auto& [name, fields] : rows) {
      const std::string lower = platform::asciiLower(name);
      DbfTable::create(dir.file(lower + ".dbf"), storage::findTable(name)->fields);
      ASSERT_TRUE(access.OPEN(".\\", name, storage::findTable(name)->indexes[0].expression, false, name, name));
      ASSERT_TRUE(access.ADD_REC(0));
      for (const auto& [field, value] : fields) ws.current().put(field, value);
      access.commitAll();
      ws.unlockAll();
    }
    ws.find("COMPANY")->goTop();
  }
  testsupport::RecordingSound sound;
  common::ProgramServices services{ui, sound, paths};
};

TEST_F(CalculationTest, TheKindsAmounts) {
  weighing::WEIGHCALC(rt, 1);
  EXPECT_EQ(var("CNET"), 9800);
  EXPECT_EQ(var("CQTY"), 9500);
  EXPECT_DOUBLE_EQ(var("CAMOUNT"), 42750.00);
  EXPECT_DOUBLE_EQ(var("CTOTAL"), 42670.00);
  // The same ticket during its first weighing: shown only.
  vars({{"CSTEP", Value::number(1)}});
  weighing::WEIGHCALC(rt, 1);
  EXPECT_EQ(var("CNET"), 0);
  EXPECT_EQ(var("CQTY"), -300);
  EXPECT_DOUBLE_EQ(var("CAMOUNT"), -1350.00);
  // Kind 2: the charges, whatever the weights.
  vars({{"CSTEP", Value::number(2)}, {"CMOVE", Value::number(100)}, {"CSCALE", Value::number(40)},
        {"CADJ_M", Value::number(10)}});
  weighing::WEIGHCALC(rt, 2);
  EXPECT_DOUBLE_EQ(var("CTOTAL"), 150.00);
  EXPECT_EQ(var("CQTY"), 9500);
}

// Every kind on one second weighing (weights in either order): 15,000 and 5,200, deduction 300,
// price 4,500, unloading 50, scale 30, other 10. Kinds 1 and 3 buy (amount and what is left of it),
// 2, 4 and 5 charge (the fees), 6 only weighs. -1 marks a figure the kind leaves as it was.
TEST_F(CalculationTest, EveryKindOnOneWeighing) {
  struct Case {
    int kind;
    double win, wout, net, qty, amount, total;
  } cases[] = {{1, 15000, 5200, 9800, 9500, 42750.00, 42660.00}, {3, 5200, 15000, 9800, 9500, 42750.00, 42660.00},
               {2, 5200, 15000, 9800, 9500, -1, 90.00},          {4, 15000, 5200, 9800, 9500, -1, 90.00},
               {5, 15000, 5200, 9800, 9500, -1, 90.00},          {6, 5200, 15000, 9800, -1, -1, -1}};
  for (const Case& c : cases) {
    vars({{"CWIN", Value::number(c.win)}, {"CWOUT", Value::number(c.wout)}, {"CADJ_M", Value::number(10)},
          {"CNET", Value::number(-1)}, {"CQTY", Value::number(-1)}, {"CAMOUNT", Value::number(-1)},
          {"CTOTAL", Value::number(-1)}});
    weighing::WEIGHCALC(rt, c.kind);
    EXPECT_EQ(var("CNET"), c.net) << c.kind;
    EXPECT_EQ(var("CQTY"), c.qty) << c.kind;
    EXPECT_DOUBLE_EQ(var("CAMOUNT"), c.amount) << c.kind;
    EXPECT_DOUBLE_EQ(var("CTOTAL"), c.total) << c.kind;
  }
}

TEST_F(CalculationTest, RoundingFollowsTheDecimalRule) {
  vars({{"CWIN", Value::number(1)}, {"CWOUT", Value::number(0)}, {"CADJ_W", Value::number(0)},
        {"CPRICE", Value::number(5)}});
  for (const auto& [rule, amount] : std::vector<std::pair<const char*, double>>{{"Y", 0.01}, {"N", 0.00}}) {
    vars({{"CDECCOR", Value::text(rule)}});
    weighing::WEIGHCALC(rt, 1);
    EXPECT_DOUBLE_EQ(var("CAMOUNT"), amount) << rule;
  }
}

TEST_F(CalculationTest, CreditLimit) {
  struct Case {
    double credit;
    const char* lock;
    bool saves;
    size_t messages;
  } cases[] = {{0, "Y", false, 1}, {0, "N", true, 1}, {-1, "Y", true, 0}, {300, "Y", true, 0}};
  for (const Case& c : cases) {
    ws.closeAll();
    ui.said.clear();
    merchant(c.credit, c.lock, {{"M_IN", 1000}});
    weighing::SHOWSTAT(rt);
    EXPECT_DOUBLE_EQ(var("CMONEY"), 1000);
    vars({{"CAMOUNT", Value::number(1200)}});
    EXPECT_EQ(weighing::CRCHECK(rt, ui, false), c.saves) << c.credit << c.lock;
    EXPECT_EQ(ui.said.size(), c.messages) << c.credit << c.lock;
  }
  EXPECT_EQ(cp874ToUtf8(rt.vars().find("CSAYSTAT")->asText()), "คงเหลือ 1,000.00 บาท 2,000 กก.");
  // No record for the day: zero and the line that says so.
  vars({{"CCOMPANY", Value::text("M99")}});
  const weighing::Balance none = weighing::SHOWSTAT(rt);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(var("CMONEY"), 0);
  EXPECT_EQ(cp874ToUtf8(none.line), "คุณยังคำนวณไม่ถึงวันที่ 01/03/2024");
}

// The limit holds to the satang: a new balance of exactly minus the credit is within it, one
// satang more is not, whatever binary fractions the sum of the day's figures carries.
TEST_F(CalculationTest, TheCreditLimitEdge) {
  struct Case {
    std::vector<std::pair<const char*, double>> day;
    double amount;
    bool saves;
  } cases[] = {
      {{{"M_IN", 1000}}, 1200.00, true},
      {{{"M_IN", 1000}}, 1200.01, false},
      {{{"M_BEG", 71070.12}, {"M_IN", 9351.09}, {"M_BUY", 9270.08}}, 71351.13, true},  // 71,151.13 on the day
      {{{"M_BEG", 71070.12}, {"M_IN", 9351.09}, {"M_BUY", 9270.08}}, 71351.14, false},
  };
  for (const Case& c : cases) {
    ws.closeAll();
    ui.said.clear();
    merchant(200, "Y", c.day);
    weighing::SHOWSTAT(rt);
    vars({{"CAMOUNT", Value::number(c.amount, -1, 2)}});
    EXPECT_EQ(weighing::CRCHECK(rt, ui, false), c.saves) << c.amount;
    EXPECT_EQ(ui.said.size(), c.saves ? 0u : 1u) << c.amount;
  }
}

// The defaults apply to the fields after the one validated: a typed deduction survives its own
// validation, a price expression acts only on an empty price, the third remark only while empty.
TEST_F(CalculationTest, DefaultExpressionsInFieldOrder) {
  const weighing::DefaultExpressions defaults = {
      {"Adj_W1", "100"}, {"Price1", "4000"}, {"Remark13", "\"dry\""}, {"Scale1", "20"}, {"Var11", "cWin/1000"}};
  std::vector<std::string> shown;
  auto redisplay = [&](const std::string& name) { shown.push_back(name); };
  weighing::PROCSAY(rt, ui, 1, 5, defaults, redisplay);  // the first weight
  EXPECT_EQ(var("CADJ_W"), 100);
  EXPECT_EQ(var("CPRICE"), 4500);  // not empty: kept
  EXPECT_EQ(var("CSCALE"), 20);
  EXPECT_EQ(var("CVAR1"), 15);
  EXPECT_EQ(rt.vars().find("CREMARK3")->asText(), "dry");
  EXPECT_DOUBLE_EQ(var("CTOTAL"), 43580.00);  // 9,700 kg (9,800 less 100) at 4,500, less 50 and 20
  vars({{"CADJ_W", Value::number(250)}, {"CPRICE", Value::number(0)}, {"CREMARK3", Value::text("wet")}});
  weighing::PROCSAY(rt, ui, 1, 7, defaults, redisplay);  // the deduction itself
  EXPECT_EQ(var("CADJ_W"), 250);
  EXPECT_EQ(var("CPRICE"), 4000);
  EXPECT_EQ(rt.vars().find("CREMARK3")->asText(), "wet");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "CPRICE"), shown.end());
}

// A default expression that fails, or whose result is of the wrong type for its field, reaches
// the error handler and leaves the field as it was; the CVARn take a result of any type.
TEST_F(CalculationTest, ADefaultThatFailsKeepsTheField) {
  testsupport::DefaultingDialog dialog;
  shell::ErrorHandler handler{rt, dialog, clock, dir.file("Error.log"), [](int) {}};
  handler.install();
  vars({{"CREMARK2", Value::text("wet")}, {"CVAR1", Value::number(0)}});
  struct Case {
    const char* key;
    const char* expression;
    const char* target;
    Value expected;
    bool reported;
  } cases[] = {
      {"Move1", "\"fifty\"", "CMOVE", Value::number(50), true},  // a text into a fee
      {"Move1", "20 +", "CMOVE", Value::number(50), true},         // does not compile
      {"Remark12", "123", "CREMARK2", Value::text("wet"), true},   // a number into a remark
      {"Move1", "70", "CMOVE", Value::number(70), false},
      {"Var11", "\"grade A\"", "CVAR1", Value::text("grade A"), false},
  };
  for (const Case& c : cases) {
    dialog.shown.clear();
    vars({{"CMOVE", Value::number(50)}});
    weighing::PROCSAY(rt, ui, 1, 1, {{c.key, c.expression}});
    const Value* now = rt.vars().find(c.target);
    ASSERT_EQ(now->type(), c.expected.type()) << c.expression;
    if (now->type() == Value::Type::Number) EXPECT_EQ(now->asNumber(), c.expected.asNumber()) << c.expression;
    else EXPECT_EQ(now->asText(), c.expected.asText()) << c.expression;
    EXPECT_EQ(!dialog.shown.empty(), c.reported) << c.expression;
  }
}

}  // namespace
