#include "weighing/ticket_save.h"
#include "platform/host_path.h"
#include "weighing/calculation.h"
#include "weighing/navigation.h"
#include "platform/fault_hook.h"
#include "shell/error_handler.h"
#include "support/defaulting_dialog.h"

#include <gtest/gtest.h>

#include "common/program_functions.h"
#include "storage/catalogue.h"
#include "support/sync_watch.h"
#include "support/transaction_fixture.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;

// A yard with the buy-in table open as WDATA.
class TicketSaveTest : public ::testing::Test, public testsupport::TransactionFixture {
 protected:
  TicketSaveTest() { table("WDATA1", "STAT+TRUCK", "WDATA"); }
  // The screen of a buy-in: the values an operator would have entered.
  void screen(std::vector<std::pair<const char*, Value>> changes = {}) {
    std::vector<std::pair<const char*, Value>> base = {
        {"CTRUCK", Value::text("ab 1234")}, {"CCOMPANY", Value::text("M01")}, {"CFARMER", Value::text("F01")},
        {"CFMNAME", Value::text("Somchai")}, {"CPRODUCT", Value::text("P01")}, {"CREMARK1", Value::text("")},
        {"CREMARK2", Value::text("")}, {"CREMARK3", Value::text("")},
        {"CDAYIN", Value::date(julianFromYmd(2024, 3, 1))}, {"CTMIN", Value::text("08:00")},
        {"CWIN", Value::number(15000)}, {"CDAYOUT", Value::date(julianFromYmd(2024, 3, 1))},
        {"CTMOUT", Value::text("09:30")}, {"CWOUT", Value::number(0)}, {"CADJ_W", Value::number(300)},
        {"CPRICE", Value::number(4500)}, {"CADJ_M", Value::number(0)}, {"CMOVE", Value::number(50)},
        {"CSCALE", Value::number(30)}, {"CMONEY", Value::number(0)}, {"CAMOUNT", Value::number(0)}};
    for (const auto& [name, value] : base) rt.vars().declarePublic(name) = value;
    for (const auto& [name, value] : changes) rt.vars().declarePublic(name) = value;
  }
  weighing::SaveResult save(int step, uint32_t ticket = 0, int kind = 1) {
    rt.vars().declarePublic("CSTEP") = Value::number(step);
    return weighing::saveTicket(context, kind, step, ticket);
  }
  double status(const char* field) { return TransactionFixture::status("M01", 2024, 3, 1, field); }
};

// A truck in, out, and a price correction: the day record follows the stored ticket.
TEST_F(TicketSaveTest, FirstSecondAndCorrection) {
  screen();
  ASSERT_EQ(save(1), weighing::SaveResult::Saved);
  WorkArea& w = *ws.find("WDATA");
  EXPECT_EQ(w.get("TICKET").asText(), "000010");
  EXPECT_EQ(w.get("TRUCK").asText().substr(0, 7), "AB 1234");
  EXPECT_EQ(w.get("STAT").asText(), "1");
  EXPECT_EQ(w.get("STAFF").asText().substr(0, 5), "ADMIN");
  EXPECT_EQ(counter(), "000011");
  EXPECT_EQ(status("M_BUY"), -1);  // a first weighing books nothing

  const std::optional<uint32_t> waiting = weighing::findWaiting(rt, "ab 1234");
  ASSERT_TRUE(waiting.has_value());
  // A day out emptied on the screen would book the weighing to no day.
  screen({{"CTICKET", Value::text("000010")}, {"CWOUT", Value::number(5200)}, {"CDAYOUT", Value::date(kEmptyDate)}});
  ASSERT_EQ(save(2, *waiting), weighing::SaveResult::Refused);
  EXPECT_EQ(said(), "การระบุข้อมูลยังไม่ครบถ้วน");
  EXPECT_EQ(status("M_BUY"), -1);
  screen({{"CTICKET", Value::text("000010")}, {"CWOUT", Value::number(5200)}});
  ASSERT_EQ(save(2, *waiting), weighing::SaveResult::Saved);
  EXPECT_DOUBLE_EQ(status("M_BUY"), 42750.00);
  EXPECT_EQ(status("P_IN"), 9500);
  EXPECT_EQ(status("Q_W1"), 1);
  EXPECT_FALSE(weighing::findWaiting(rt, "AB 1234").has_value());

  // The same ticket cannot be completed twice (another workstation finished it first).
  EXPECT_EQ(save(2, *waiting), weighing::SaveResult::Refused);
  EXPECT_EQ(said(), "ใบชั่งนี้ชั่งออกจากเครื่องอื่นแล้ว");
  EXPECT_DOUBLE_EQ(status("M_BUY"), 42750.00);

  screen({{"CTICKET", Value::text("000010")}, {"CWOUT", Value::number(5200)}, {"CPRICE", Value::number(4600)}});
  ASSERT_EQ(save(3, *waiting), weighing::SaveResult::Saved);
  EXPECT_DOUBLE_EQ(status("M_BUY"), 43700.00);
  EXPECT_EQ(status("Q_W1"), 1);
}

// The credit test is of the merchant on the screen: going to the stored ticket moves the
// merchants' relation to the merchant stored there, which the operator may have changed.
TEST_F(TicketSaveTest, TheCreditTestIsOfTheMerchantOnTheScreen) {
  // M02: locked, no credit, 5.43 million in debt on the business day; M01 without a limit.
  WorkArea& company = *ws.find("COMPANY");
  for (company.goTop(); !company.eof() && company.get("CODE").asText().rfind("M02", 0) != 0; company.skip(1)) {}
  ws.select(company.number());
  ASSERT_TRUE(access.REC_LOCK(0));
  company.put("CREDIT", Value::number(0));
  company.put("LOCK", Value::text("Y"));
  ws.select(ws.find("STATUS")->number());
  ASSERT_TRUE(access.ADD_REC(0));
  ws.current().put("DATE", Value::date(julianFromYmd(2024, 3, 1)));
  ws.current().put("CODE", Value::text("M02"));
  ws.current().put("M_BEG", Value::number(-5430000));
  access.commitAll();
  ws.unlockAll();
  struct Case {
    const char* stored;  // the merchant of the first weighing
    const char* onScreen;
    weighing::SaveResult result;
    const char* message;
  } cases[] = {{"M01", "M02", weighing::SaveResult::Refused, "ยอดเงินคงค้างเกินวงเงิน"},
               {"M02", "M01", weighing::SaveResult::Saved, ""}};
  for (const Case& c : cases) {
    ui.said.clear();
    screen({{"CCOMPANY", Value::text(c.stored)}});
    ASSERT_EQ(save(1), weighing::SaveResult::Saved);
    const uint32_t ticket = ws.find("WDATA")->recNo();
    screen({{"CTICKET", Value::text(ws.find("WDATA")->get("TICKET").asText())}, {"CWOUT", Value::number(5200)},
            {"CCOMPANY", Value::text(c.onScreen)}});
    rt.vars().declarePublic("CSTEP") = Value::number(2);
    weighing::SHOWSTAT(rt);  // as the merchant field's check does
    weighing::WEIGHCALC(rt, 1);
    EXPECT_EQ(save(2, ticket), c.result) << c.onScreen;
    EXPECT_EQ(said(), c.message) << c.onScreen;
    ws.find("WDATA")->goTo(ticket);
    EXPECT_EQ(ws.find("WDATA")->get("STAT").asText(), c.result == weighing::SaveResult::Saved ? "2" : "1");
  }
}

TEST_F(TicketSaveTest, RefusedSavesLeaveNoTrace) {
  struct Case {
    std::vector<std::pair<const char*, Value>> screen;
    const char* message;
  } cases[] = {
      {{{"CFARMER", Value::text("   ")}}, "การระบุข้อมูลยังไม่ครบถ้วน"},
      {{{"CTRUCK", Value::text("")}}, "การระบุข้อมูลยังไม่ครบถ้วน"},
      {{{"CWIN", Value::number(-5)}}, "ไม่รับน้ำหนักชั่งที่ติดลบ"},
      {{{"CDAYIN", Value::date(kEmptyDate)}}, "การระบุข้อมูลยังไม่ครบถ้วน"},
      // Codes longer than their fields would be stored cut, booked to another merchant.
      {{{"CCOMPANY", Value::text("M01-NORTH-YARD")}}, "COMPANY: รหัสยาวเกิน 10 ตัวอักษร !"},
      {{{"CFARMER", Value::text("F0123456789")}}, "FARMER: รหัสยาวเกิน 10 ตัวอักษร !"},
      {{{"CTRUCK", Value::text("80-1234 NAKHON RATCHASIMA")}}, "TRUCK: รหัสยาวเกิน 20 ตัวอักษร !"},
      {{{"CCOMPANY", Value::text("M01       ")}}, nullptr},  // trailing blanks are no part of a code
  };
  for (const Case& c : cases) {
    screen(c.screen);
    if (!c.message) {
      EXPECT_EQ(save(1), weighing::SaveResult::Saved);
      continue;
    }
    EXPECT_EQ(save(1), weighing::SaveResult::Refused) << c.message;
    EXPECT_EQ(said(), c.message);
  }
  EXPECT_EQ(ws.find("WDATA")->recCount(), 1u);
  EXPECT_EQ(counter(), "000011");
  // No number, no ticket: the counter table held elsewhere.
  Workspace other;
  other.area(1).use(dir.file("consec.dbf"), OpenMode::Exclusive);
  screen();
  EXPECT_EQ(save(1), weighing::SaveResult::Refused);
  EXPECT_EQ(said(), "แฟ้มเลขใบชั่งไม่สามารถเปิดได้");
  EXPECT_EQ(ws.find("WDATA")->recCount(), 1u);
}

// A waiting ticket marked for deletion is passed over by the plate lookup; the next one of the
// plate is found.
TEST_F(TicketSaveTest, MarkedWaitingTicketsAreNeverCompleted) {
  screen();
  ASSERT_EQ(save(1), weighing::SaveResult::Saved);
  const uint32_t first = ws.find("WDATA")->recNo();
  ASSERT_TRUE(access.REC_LOCK(0));
  ws.find("WDATA")->setDeleted(true);
  access.commitAll();
  ws.unlockAll();
  EXPECT_FALSE(weighing::findWaiting(rt, "AB 1234").has_value());
  EXPECT_EQ(save(2, first), weighing::SaveResult::Refused);
  EXPECT_EQ(said(), "ข้อมูลนี้ถูกสั่งลบ");
  ASSERT_EQ(save(1), weighing::SaveResult::Saved);
  const std::optional<uint32_t> second = weighing::findWaiting(rt, "AB 1234");
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(*second, first);
}

// The deletion mark takes a completed ticket out of its day and puts it back; a waiting ticket is
// never booked; the lock date protects completed tickets only.
TEST_F(TicketSaveTest, DeletionMarksAndTheLockDate) {
  screen();
  ASSERT_EQ(save(1), weighing::SaveResult::Saved);  // waiting, weighed in on 1 March
  const uint32_t waiting = ws.find("WDATA")->recNo();
  screen({{"CTRUCK", Value::text("XY 9")}});
  ASSERT_EQ(save(1), weighing::SaveResult::Saved);
  const uint32_t done = ws.find("WDATA")->recNo();
  screen({{"CTRUCK", Value::text("XY 9")}, {"CTICKET", Value::text("000011")}, {"CWOUT", Value::number(5200)}});
  ASSERT_EQ(save(2, done), weighing::SaveResult::Saved);
  ASSERT_DOUBLE_EQ(status("M_BUY"), 42750.00);
  WorkArea& w = *ws.find("WDATA");
  struct Step {
    uint32_t record;
    bool changes;
    double buy;
    double count;
  } steps[] = {{done, true, 0, 0}, {done, true, 42750.00, 1}, {waiting, true, 42750.00, 1}};
  for (const Step& st : steps) {
    w.goTo(st.record);
    ui.answers = {true};
      EXPECT_EQ(weighing::PDELETE(booking, 1), st.changes);
      EXPECT_DOUBLE_EQ(status("M_BUY"), st.buy);
    EXPECT_EQ(status("Q_W1"), st.count);
  }
  EXPECT_TRUE(ws.find("WDATA")->deleted());  // the waiting ticket, marked without a booking

  // Lock date 2 March: the completed ticket of 1 March stays as it is, the waiting one can change.
  rt.vars().declarePublic("CLOCKAC") = Value::date(julianFromYmd(2024, 3, 2));
  w.goTo(done);
  ui.answers = {true};
  EXPECT_FALSE(weighing::PDELETE(booking, 1));
  EXPECT_EQ(said(), "ห้ามแก้ไขข้อมูลก่อนหน้า 02/03/2024");
  w.goTo(waiting);
  ui.answers = {true};
  EXPECT_TRUE(weighing::PDELETE(booking, 1));
  // Answering No changes nothing.
  ui.answers = {false};
  EXPECT_FALSE(weighing::PDELETE(booking, 1));
}

TEST_F(TicketSaveTest, MovingStopsAtTheEnds) {
  for (const char* plate : {"A 1", "B 2", "C 3"}) {
    screen({{"CTRUCK", Value::text(plate)}});
    ASSERT_EQ(save(1), weighing::SaveResult::Saved);
  }
  WorkArea& w = *ws.find("WDATA");
  struct Move {
    int mode;
    uint32_t at;
  } moves[] = {{4, 1}, {2, 1}, {1, 2}, {3, 3}, {1, 3}, {2, 2}};
  for (const Move& m : moves) {
    weighing::PROCMOVE(rt, m.mode);
    EXPECT_EQ(w.recNo(), m.at) << "mode " << m.mode;
  }
}

// A disk that refuses the day records' writes: the second weighing is refused whole, the ticket
// still waits and nothing is booked; a correction refused the same way keeps the old booking.
TEST_F(TicketSaveTest, ASaveThatCannotBookLeavesTheTicketAsItWas) {
  testsupport::DefaultingDialog dialog;
  shell::ErrorHandler handler{rt, dialog, clock, dir.file("Error.log"), [](int) {}};
  handler.install();
  screen();
  ASSERT_EQ(save(1), weighing::SaveResult::Saved);
  const uint32_t ticket = ws.find("WDATA")->recNo();
  screen({{"CTICKET", Value::text("000010")}, {"CWOUT", Value::number(5200)}});
  {
    platform::FailNth hook(platform::IoOp::Write, 1, platform::IoFault::NoSpace, "status", true);
    platform::ScopedFaultHook installed(hook);
    EXPECT_EQ(save(2, ticket), weighing::SaveResult::Refused);
  }
  EXPECT_EQ(said(), "บันทึกข้อมูลไม่สำเร็จ ใบชั่งและยอดบัญชีคงเดิม");
  WorkArea& w = *ws.find("WDATA");
  w.goTo(ticket);
  EXPECT_EQ(w.get("STAT").asText(), "1");
  EXPECT_EQ(w.get("WOUT").asNumber(), 0);
  EXPECT_TRUE(status("M_BUY") <= 0);  // no day record, or one with nothing booked
  ASSERT_TRUE(weighing::findWaiting(rt, "AB 1234").has_value());

  // Now it goes through; then a correction whose new booking fails once keeps the old one (the
  // taken-out values are booked again).
  ASSERT_EQ(save(2, ticket), weighing::SaveResult::Saved);
  ASSERT_DOUBLE_EQ(status("M_BUY"), 42750.00);
  screen({{"CTICKET", Value::text("000010")}, {"CWOUT", Value::number(5200)}, {"CPRICE", Value::number(4600)}});
  {
    platform::FailNth hook(platform::IoOp::Write, 2, platform::IoFault::NoSpace, "status", false);
    platform::ScopedFaultHook installed(hook);
    EXPECT_EQ(save(3, ticket), weighing::SaveResult::Refused);
  }
  w.goTo(ticket);
  EXPECT_EQ(w.get("PRICE").asNumber(), 4500);
  EXPECT_DOUBLE_EQ(status("M_BUY"), 42750.00);

  // A deletion mark whose take-out cannot be written is not set.
  {
    platform::FailNth hook(platform::IoOp::Write, 1, platform::IoFault::NoSpace, "status", true);
    platform::ScopedFaultHook installed(hook);
    ui.answers = {true};
    EXPECT_FALSE(weighing::PDELETE(booking, 1));
  }
  w.goTo(ticket);
  EXPECT_FALSE(w.deleted());
  EXPECT_DOUBLE_EQ(status("M_BUY"), 42750.00);
}

// With the audit switch on, a correction of a completed ticket records what changed, and only that.
TEST_F(TicketSaveTest, ACorrectionIsAudited) {
  *rt.vars().find("CAUDITR") = Value::text("Y");
  screen({{"CTRUCK", Value::text("AB 1234")}});
  ASSERT_EQ(save(1), weighing::SaveResult::Saved);
  const uint32_t ticket = ws.find("WDATA")->recNo();
  screen({{"CTRUCK", Value::text("AB 1234")}, {"CTICKET", Value::text("000010")}, {"CWOUT", Value::number(5200)}});
  ASSERT_EQ(save(2, ticket), weighing::SaveResult::Saved);
  screen({{"CTRUCK", Value::text("AB 1234")}, {"CTICKET", Value::text("000010")}, {"CWOUT", Value::number(5200)},
          {"CPRICE", Value::number(4600)}});
  ASSERT_EQ(save(3, ticket), weighing::SaveResult::Saved);
  WorkArea& audit = *ws.find("AUDIT");
  ASSERT_EQ(audit.recCount(), 1u);
  audit.goTop();
  std::string caption = cp874ToUtf8(audit.get("DESCRIP").asText());
  caption.erase(caption.find_last_not_of(' ') + 1);
  EXPECT_EQ(caption, "ราคา");
  EXPECT_EQ(audit.get("TICKET").asText(), "1-000010");
  EXPECT_NE(audit.get("OLDDATA").asText().find("4500.00"), std::string::npos);
  EXPECT_NE(audit.get("NEWDATA").asText().find("4600.00"), std::string::npos);
}

// The weight-order warning goes with the kind and needs both weights: a first weighing, and a
// correction of a waiting ticket, never show it; a second weighing and a correction of a
// completed ticket show it when the weights stand the wrong way round (equal weights never), and
// the save goes on.
TEST_F(TicketSaveTest, TheWeightOrderWarningOfEachKind) {
  const char* heavier = "น้ำหนักชั่งเข้าต้องมากกว่าน้ำหนักชั่งออก";
  const char* lighter = "น้ำหนักชั่งเข้าต้องน้อยกว่าน้ำหนักชั่งออก";
  struct Case {
    int kind;
    double first, second;
    const char* warning;  // "" for none
  } cases[] = {
      {1, 15000, 5200, ""}, {1, 5200, 15000, heavier}, {1, 8000, 8000, ""},
      {2, 5200, 15000, ""}, {2, 15000, 5200, lighter}, {2, 8000, 8000, ""},
      {3, 5200, 15000, ""}, {3, 15000, 5200, ""},
      {4, 5200, 15000, ""}, {4, 15000, 5200, ""},
      {5, 15000, 5200, ""}, {5, 5200, 15000, heavier}, {5, 8000, 8000, ""},
      {6, 5200, 15000, ""}, {6, 15000, 5200, ""},
  };
  int openKind = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + ", " + std::to_string(c.first) + " then " + std::to_string(c.second));
    if (c.kind != openKind) {
      ws.find("WDATA")->close();
      table(("WDATA" + std::to_string(c.kind)).c_str(), "STAT+TRUCK", "WDATA");
      openKind = c.kind;
    }
    struct Step {
      int step;
      bool secondWeighed;
      bool warns;
    } steps[] = {{1, false, false}, {3, false, false}, {2, true, true}, {3, true, true}};
    uint32_t ticket = 0;
    for (const Step& st : steps) {
      screen({{"CWIN", Value::number(c.first)}, {"CWOUT", Value::number(st.secondWeighed ? c.second : 0)},
              {"CTICKET", Value::text(ws.find("WDATA")->get("TICKET").asText())}});
      ui.said.clear();
      ASSERT_EQ(save(st.step, ticket, c.kind), weighing::SaveResult::Saved) << "step " << st.step;
      if (st.step == 1) ticket = ws.find("WDATA")->recNo();
      std::vector<std::string> shown;
      for (const auto& said : ui.said) shown.push_back(cp874ToUtf8(said.text) + " / " + cp874ToUtf8(said.title));
      const bool warned = st.warns && *c.warning;
      EXPECT_EQ(shown, warned ? std::vector<std::string>{std::string(c.warning) + " /   ส่วนบันทึกข้อมูล"}
                              : std::vector<std::string>())
          << "step " << st.step;
    }
    WorkArea& w = *ws.find("WDATA");
    w.goTo(ticket);
    EXPECT_EQ(w.get("STAT").asText(), "2");
    EXPECT_EQ(w.get("WOUT").asNumber(), c.second);
  }
}

// Another workstation tries to lock the ticket at every write of a rewrite: the take-out of the
// stored values, the ticket's own write and the booking. It is refused each time: the lock is
// taken before the refusal check and held to the end.
class SecondStationLocks : public platform::FaultHook {
 public:
  SecondStationLocks(const std::string& table, uint32_t record) : record_(record) {
    other_.area(1).use(table, OpenMode::Shared);
  }
  platform::IoFault check(platform::IoOp op, const std::string& path) override {
    if (op != platform::IoOp::Write || trying_) return platform::IoFault::None;
    trying_ = true;
    WorkArea& a = other_.area(1);
    const bool got = a.lockRecord(record_);
    if (got) a.unlock();
    attempts.push_back({path.substr(path.find_last_of('/') + 1), got});
    trying_ = false;
    return platform::IoFault::None;
  }
  struct Attempt {
    std::string writing;
    bool locked;
  };
  std::vector<Attempt> attempts;

 private:
  Workspace other_;
  uint32_t record_;
  bool trying_ = false;
};

TEST_F(TicketSaveTest, NoOtherStationLocksTheTicketWhileItIsRewritten) {
  screen();
  ASSERT_EQ(save(1), weighing::SaveResult::Saved);
  const uint32_t ticket = ws.find("WDATA")->recNo();
  struct Case {
    const char* name;
    std::function<bool()> rewrite;
    bool takesOut;  // the stored values are booked, and taken out before the write
  } cases[] = {
      {"a second weighing",
       [&] {
         screen({{"CTICKET", Value::text("000010")}, {"CWOUT", Value::number(5200)}});
         return save(2, ticket) == weighing::SaveResult::Saved;
       },
       false},
      {"a correction",
       [&] {
         screen({{"CTICKET", Value::text("000010")}, {"CWOUT", Value::number(5200)}, {"CPRICE", Value::number(4600)}});
         return save(3, ticket) == weighing::SaveResult::Saved;
       },
       true},
      {"a deletion mark",
       [&] {
         ws.find("WDATA")->goTo(ticket);
         ui.answers = {true};
         return weighing::PDELETE(booking, 1);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SecondStationLocks other(dir.file("wdata1.dbf"), ticket);
    {
      platform::ScopedFaultHook installed(other);
      ASSERT_TRUE(c.rewrite());
    }
    ASSERT_FALSE(other.attempts.empty());
    for (const auto& a : other.attempts) EXPECT_FALSE(a.locked) << "while writing " << a.writing;
    // The take-out comes before the ticket's own write, and is covered by the lock as well.
    const auto firstTicketWrite = std::find_if(other.attempts.begin(), other.attempts.end(),
                                               [](const auto& a) { return a.writing == "wdata1.dbf"; });
    ASSERT_NE(firstTicketWrite, other.attempts.end());
    EXPECT_EQ(std::any_of(other.attempts.begin(), firstTicketWrite, [](const auto& a) { return a.writing == "status.dbf"; }),
              c.takesOut);
  }
}

// Every step of a weighing leaves each file it wrote (ticket, counter, day records, indexes) on
// stable storage when it returns.
TEST_F(TicketSaveTest, EveryStepLeavesWhatItWroteOnTheDisk) {
  *rt.vars().find("CAUDITR") = Value::text("Y");
  uint32_t ticket = 0;
  struct Step {
    int step;
    std::vector<std::pair<const char*, Value>> screen;
  } steps[] = {{1, {}},
               {2, {{"CTICKET", Value::text("000010")}, {"CWOUT", Value::number(5200)}}},
               {3, {{"CTICKET", Value::text("000010")}, {"CWOUT", Value::number(5200)}, {"CPRICE", Value::number(4600)}}}};
  for (const Step& st : steps) {
    SCOPED_TRACE("step " + std::to_string(st.step));
    screen(st.screen);
    testsupport::SyncWatch watch;
    {
      platform::ScopedFaultHook installed(watch);
      ASSERT_EQ(save(st.step, ticket), weighing::SaveResult::Saved);
    }
    if (st.step == 1) ticket = ws.find("WDATA")->recNo();
    EXPECT_GT(watch.filesWritten(), 1u);
    EXPECT_EQ(watch.unsynced(), std::vector<std::string>());
  }
}

// The counter at 999999: that ticket gets 999999 and the next one 000000.
TEST_F(TicketSaveTest, TheCounterWrapsAfter999999) {
  {
    Workspace other;
    WorkArea& a = other.area(1);
    a.use(dir.file("consec.dbf"), OpenMode::Exclusive);
    a.goTo(1);
    a.put("CODE", Value::text("999999"));
  }
  std::vector<std::string> numbers;
  for (const char* plate : {"A 1", "B 2"}) {
    screen({{"CTRUCK", Value::text(plate)}});
    ASSERT_EQ(save(1), weighing::SaveResult::Saved);
    numbers.push_back(ws.find("WDATA")->get("TICKET").asText());
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"999999", "000000"}));
}

}  // namespace
