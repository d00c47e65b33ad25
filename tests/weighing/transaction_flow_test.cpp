#include "weighing/transaction_flow.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <memory>
#include <span>

#include "codes/code_tables.h"
#include "common/thai_text.h"
#include "storage/transaction_kind.h"
#include "support/transaction_fixture.h"
#include "weighing/transaction_tables.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;
using weighing::Action;

// A screen that records what the flow tells it and answers the plate question from a script.
struct RecordingView : weighing::TransactionView {
  void show(const weighing::ScreenState& s) override { shown = s; }
  void refresh(const std::string&) override {}
  void refreshFields() override {}
  void showBalance(const weighing::Balance&) override {}
  void focusField(const std::string& variable) override { focus = variable; }
  void focusButton(Action a) override { focus = "button " + std::to_string(static_cast<int>(a) + 1); }
  std::optional<std::string> askPlate() override { return plate; }
  bool lookupCode(int table, const char*, const std::string&, const std::string&) override {
    looked.push_back(table);
    return codeChosen;
  }
  void searchRecords(int mode) override { searched.push_back(mode); }
  void printForm(const std::string& form) override { printed.push_back(form); }

  weighing::ScreenState shown;
  std::string focus;
  std::optional<std::string> plate = "ab 1";
  std::vector<int> searched;
  std::vector<int> looked;
  bool codeChosen = true;
  std::vector<std::string> printed;
};

// The transaction tables of a kind open as its screen opens them, the operator at a digit of 9
// for every section unless a test says otherwise, the price preset of the configuration 4500.
class TransactionFlowTest : public ::testing::Test, public testsupport::TransactionFixture {
 protected:
  TransactionFlowTest() {
    table("FARMER", "CODE");
    table("PRODUCT", "CODE");
    table("EMPLOYEE", "CODE");
    for (const storage::TransactionKind& k : storage::transactionKinds())
      xbase::DbfTable::create(dir.file(platform::asciiLower(k.table) + ".dbf"), k.tableDef().fields);
    rt.vars().assign("CTRUSTEE", Value::text(std::string(30, '9')));
    rt.vars().assign("CVARPRC", Value::number(4500));
  }
  ~TransactionFlowTest() override { flow.reset(); }

  weighing::TransactionFlow& open(int kind) {
    flow.reset();
    EXPECT_TRUE(weighing::openTransactionTables(rt, access, kind));
    flow = std::make_unique<weighing::TransactionFlow>(context, *weighing::family(kind), view);
    flow->load();
    flow->display();
    return *flow;
  }
  // A stored record of the open kind: a weighing waiting for its second pass (or completed), a
  // document; marked for deletion when asked.
  void stored(const char* state = "1", bool marked = false) {
    WorkArea& w = *ws.find("WDATA");
    ws.select(w.number());
    ASSERT_TRUE(access.ADD_REC(0));
    w.put("TICKET", Value::text("000001"));
    w.put("COMPANY", Value::text("M01"));
    if (w.fieldIndex("STAT") >= 0) {
      w.put("STAT", Value::text(state));
      w.put("TRUCK", Value::text("AB 1"));
      w.put("DAYIN", Value::date(julianFromYmd(2024, 3, 1)));
      w.put("WIN", Value::number(15000));
      if (std::string(state) == "2") w.put("DAYOUT", Value::date(julianFromYmd(2024, 3, 1)));
    } else {
      w.put("DATE", Value::date(julianFromYmd(2024, 3, 1)));
    }
    if (marked) w.setDeleted(true);
    access.commitAll();
    ws.unlockAll();
  }
  // The field of the layout of the open kind.
  const weighing::FieldPlace& placeOf(const char* variable) {
    const auto& fields = flow->layout().fields;
    const auto place =
        std::ranges::find_if(fields, [&](const weighing::FieldPlace& f) { return std::string(f.variable) == variable; });
    EXPECT_NE(place, fields.end()) << variable;
    return *place;
  }
  Value var(const char* name) { return *rt.vars().find(name); }
  std::string text(const char* name) { return cp874ToUtf8(var(name).asText()); }
  // The picture buttons on, as their numbers: "5 6 7 11".
  std::string buttonsOn() {
    std::string out;
    for (size_t i = 0; i < weighing::kActions; ++i)
      if (view.shown.buttons[i]) out += (out.empty() ? "" : " ") + std::to_string(i + 1);
    return out;
  }

  weighing::FlowContext context{{rt, access, ui, numbers, booking}, {}};
  RecordingView view;
  std::unique_ptr<weighing::TransactionFlow> flow;
};

// What a permission digit allows, on every screen of records: the transaction screens' start,
// edit, delete and print buttons over a shown ticket, and the code browser's editing buttons.
TEST_F(TransactionFlowTest, ThePermissionLadder) {
  struct Case {
    char digit;
    bool print, add, edit, remove;
  };
  const Case cases[] = {{'0', false, false, false, false}, {'1', false, false, false, false},
                        {'2', true, false, false, false},  {'3', true, true, false, false},
                        {'4', true, true, true, false},    {'5', true, true, true, true},
                        {'6', true, true, true, true},     {'7', true, true, true, true},
                        {'8', true, true, true, true},     {'9', true, true, true, true}};
  open(1);
  stored();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("digit ") + c.digit);
    const codes::EditRights codeRights = codes::editRights(c.digit - '0');
    EXPECT_EQ(codeRights.add, c.add);
    EXPECT_EQ(codeRights.edit, c.edit);
    EXPECT_EQ(codeRights.remove, c.remove);
    // The kind's own position counts, not its neighbours'.
    std::string trustee(30, '9');
    trustee[0] = c.digit;
    rt.vars().assign("CTRUSTEE", Value::text(trustee));
    open(1);
    EXPECT_EQ(var("CTRUSLEVEL").asNumber(), c.digit - '0');
    const weighing::ScreenState& s = view.shown;
    EXPECT_EQ(s.on(Action::Start), c.add);
    EXPECT_EQ(s.on(Action::Edit), c.edit);
    EXPECT_EQ(s.on(Action::Delete), c.remove);
    EXPECT_EQ(s.on(Action::Print), c.print);
    // Moving, searching and leaving need no right; saving and cancelling wait for an entry.
    for (Action a : {Action::Previous, Action::Next, Action::First, Action::Last, Action::Search, Action::Exit})
      EXPECT_TRUE(s.on(a));
    EXPECT_FALSE(s.on(Action::Save));
    EXPECT_FALSE(s.on(Action::Cancel));
  }
}

// Browse over an empty table, a shown record and a marked one; a marked record is not edited.
TEST_F(TransactionFlowTest, BrowseFollowsTheTableAndTheRecord) {
  for (int kind : {1, 7}) {
    SCOPED_TRACE(kind);
    open(kind);
    EXPECT_EQ(buttonsOn(), "1 2 3 4 5 8 12");
    EXPECT_EQ(text("CRECP"), "Rec.:0/0");
    stored();
    stored("1", true);
    open(kind);  // on the last record: the marked one
    EXPECT_EQ(buttonsOn(), "1 2 3 4 5 7 8 12");
    EXPECT_EQ(text("CRECP"), "Rec.:2/2");
    flow->act(Action::Edit);
    EXPECT_EQ(flow->step(), 0);
    EXPECT_EQ(cp874ToUtf8(ui.said.back().text), "ข้อมูลนี้ถูกสั่งลบ");
    flow->act(Action::First);
    EXPECT_EQ(buttonsOn(), "1 2 3 4 5 6 7 8 11 12");
    EXPECT_EQ(text("CRECP"), "Rec.:1/2");
    flow->act(Action::Search);
    EXPECT_EQ(view.searched.back(), kind == 1 ? 5 : 6);
    for (const auto& [name, on] : view.shown.editable) EXPECT_FALSE(on) << name;
  }
}

// The steps of every kind: a weighing starts a first weighing for a plate without a waiting
// ticket, a second for one with it, a correction from the edit button; a document starts a new
// document or its correction. Each entry leaves only save (once it can be saved) and cancel on,
// and cancel returns to the record shown before in browse.
TEST_F(TransactionFlowTest, TheStepsOfEachKind) {
  struct Case {
    Action action;
    const char* plate;  // a weighing's answer to the plate question
    int step;
    bool weighIn, weighOut, saveOn;
    const char* focus;
    const char* opened;  // a field the step opens
    const char* closed;  // and one it keeps closed
  };
  const Case weighings[] = {{Action::Start, "xy 9", 1, true, false, false, "CCOMPANY", "CCOMPANY", "CSCALE"},
                            {Action::Start, "ab 1", 2, false, true, false, "CCOMPANY", "CSCALE", "CTICKET"},
                            {Action::Edit, "", 3, false, false, true, "CTICKET", "CTRUCK", "CSCALE"}};
  const Case documents[] = {{Action::Start, "", 1, false, false, true, "CCOMPANY", "CCOMPANY", "CTICKET"},
                            {Action::Edit, "", 3, false, false, true, "CTICKET", "CDATE", "CCOMNAME"}};
  for (int kind = 1; kind <= 9; ++kind) {
    open(kind);
    stored();
    const bool document = kind >= 7;
    for (const Case& c : document ? std::span<const Case>(documents) : std::span<const Case>(weighings)) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " step " + std::to_string(c.step));
      open(kind);
      view.plate = c.plate;
      flow->act(c.action);
      EXPECT_EQ(flow->step(), c.step);
      EXPECT_EQ(var("CSTEP").asNumber(), c.step);
      EXPECT_FALSE(flow->mayClose());
      EXPECT_EQ(view.shown.weighIn, c.weighIn);
      EXPECT_EQ(view.shown.weighOut, c.weighOut);
      EXPECT_EQ(buttonsOn(), c.saveOn ? "9 10" : "10");
      EXPECT_EQ(view.focus, c.focus);
      EXPECT_TRUE(view.shown.editable.at(c.opened));
      EXPECT_FALSE(view.shown.editable.at(c.closed));
      // The record shown before is where cancel returns to; a first weighing starts from it.
      EXPECT_EQ(var("CPOS").asNumber(), 1);
      flow->act(Action::Cancel);
      EXPECT_EQ(flow->step(), 0);
      EXPECT_TRUE(flow->mayClose());
      EXPECT_EQ(ws.find("WDATA")->recNo(), 1u);
      EXPECT_EQ(buttonsOn(), "1 2 3 4 5 6 7 8 11 12");
      EXPECT_EQ(view.focus, "button 5");
    }
  }
  // A plate question cancelled starts nothing and stays on the record.
  open(1);
  view.plate.reset();
  flow->act(Action::Start);
  EXPECT_EQ(flow->step(), 0);
  EXPECT_EQ(ws.find("WDATA")->recNo(), 1u);
}

// What each step starts with: the number to come, the plate, today and the time of day, the
// configured price of a priced weighing; a new money document's remarks.
TEST_F(TransactionFlowTest, EntryDefaults) {
  struct Case {
    int kind;
    const char* plate;
    int step;
    std::vector<std::pair<const char*, const char*>> texts;  // variable, value (UTF-8)
    double price;  // CPRICE; -1 when it stays as shown
  };
  const Case cases[] = {
      {1, "xy 9", 1, {{"CTICKET", "000010"}, {"CTRUCK", "xy 9"}, {"CTMIN", "09:00"}}, 4500},
      {2, "xy 9", 1, {{"CTICKET", "000010"}, {"CTRUCK", "xy 9"}, {"CTMIN", "09:00"}}, -1},
      {1, "ab 1", 2, {{"CTICKET", "000001"}, {"CTRUCK", "AB 1"}, {"CTMOUT", "09:00"}}, -1},
      {9, "", 1, {{"CTICKET", "000010"}, {"CTIME", "09:00"}, {"CREMARK1", ""}, {"CREMARK2", ""}}, -1},
      {8, "", 1, {{"CTICKET", "000010"}, {"CTIME", "09:00"}, {"CREMARK2", ""}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " step " + std::to_string(c.step));
    open(c.kind);
    stored();
    open(c.kind);
    view.plate = c.plate;
    flow->act(Action::Start);
    ASSERT_EQ(flow->step(), c.step);
    for (const auto& [name, value] : c.texts) {
      const std::string shown = text(name);
      EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), value) << name;
    }
    const JulianDay today = julianFromYmd(2024, 3, 1);
    EXPECT_EQ(var(c.kind >= 7 ? "CDATE" : c.step == 1 ? "CDAYIN" : "CDAYOUT").asDate(), today);
    if (c.price >= 0) EXPECT_EQ(var("CPRICE").asNumber(), c.price);
    else EXPECT_NE(var("CPRICE").asNumber(), 4500);
  }
  // A deposit's remarks, padded to the field.
  open(7);
  flow->act(Action::Start);
  auto padded = [](const char* utf8) {
    std::string t = utf8ToCp874(utf8);
    return t + std::string(50 - t.size(), ' ');
  };
  EXPECT_EQ(var("CREMARK1").asText(), padded("รับเงินฝาก"));
  EXPECT_EQ(var("CREMARK2").asText(), padded("เพื่อใช้ในการซื้อพืชผลทางการเกษตรจากเกษตรกร"));
}

// The remark captions of a weighing: the configuration's "Name", else the kind's own defaults;
// the default expressions of its "Variable" section.
TEST_F(TransactionFlowTest, RemarkCaptionsAndDefaultExpressions) {
  struct Case {
    int kind;
    const char* configured;  // Name/Remark<kind>2
    const char* captions[3];
  };
  const Case cases[] = {{1, "", {"ความชื้น", "สิ่งเจือปน", "หมายเหตุ"}},
                        {3, "", {"ความชื้น", "สิ่งเจือปน", "หมายเหตุ"}},
                        {2, "", {"หมายเหตุ", "", ""}},
                        {6, "", {"หมายเหตุ", "", ""}},
                        {2, "ทะเบียน", {"หมายเหตุ", "ทะเบียน", ""}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string n = std::to_string(c.kind);
    context.configValue = [&](const std::string& section, const std::string& key) -> std::string {
      if (section == "Name" && key == "Remark" + n + "2") return common::thai(c.configured);
      if (section == "Variable" && key == "Move" + n) return "50";
      if (section == "Variable" && key == "Move9") return "60";  // another kind's
      return "";
    };
    open(c.kind);
    EXPECT_EQ(text("CREMNAME1"), c.captions[0]);
    EXPECT_EQ(text("CREMNAME2"), c.captions[1]);
    EXPECT_EQ(text("CREMNAME3"), c.captions[2]);
    EXPECT_EQ(flow->defaults(), (weighing::DefaultExpressions{{"Move" + n, "50"}}));
  }
}

// Save ends the step on the saved record and tells its number; the print question follows a
// second weighing and a new document only, and a yes prints the record's form. A refused save
// keeps the step.
TEST_F(TransactionFlowTest, SaveAndThePrintQuestion) {
  open(1);
  view.plate = "kb 7";
  flow->act(Action::Start);
  for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
           {"CCOMPANY", Value::text("M01")}, {"CFARMER", Value::text("F01")}, {"CWIN", Value::number(15000)}})
    rt.vars().assign(name, value);
  flow->weightTaken(1);
  EXPECT_FALSE(view.shown.weighIn);
  EXPECT_EQ(buttonsOn(), "9 10");
  EXPECT_EQ(view.focus, "button 9");
  flow->act(Action::Save);
  EXPECT_EQ(flow->step(), 0);
  ASSERT_EQ(ui.notices.size(), 1u);
  EXPECT_EQ(cp874ToUtf8(ui.notices.back()), "บันทึกใบชั่งเลขที่ 000010 เรียบร้อยแล้ว");
  EXPECT_TRUE(ui.said.empty());  // no question after a first weighing
  EXPECT_EQ(view.focus, "button 5");

  flow->act(Action::Start);
  ASSERT_EQ(flow->step(), 2);
  rt.vars().assign("CDAYOUT", Value::date(kEmptyDate));
  flow->act(Action::Save);
  EXPECT_EQ(flow->step(), 2);  // refused: the day out is missing
  EXPECT_EQ(ui.notices.size(), 1u);
  rt.vars().assign("CDAYOUT", Value::date(julianFromYmd(2024, 3, 1)));
  rt.vars().assign("CWOUT", Value::number(5200));
  ui.answers = {true};
  flow->act(Action::Save);
  EXPECT_EQ(flow->step(), 0);
  EXPECT_EQ(cp874ToUtf8(ui.said.back().text), "พิมพ์ใบชั่งน้ำหนัก");
  EXPECT_EQ(view.printed, std::vector<std::string>{"Ticket12"});
  const size_t asked = ui.said.size();
  flow->act(Action::Edit);
  ASSERT_EQ(flow->step(), 3);
  flow->act(Action::Save);
  EXPECT_EQ(flow->step(), 0);
  EXPECT_EQ(ui.said.size(), asked);  // a correction asks nothing

  // A new deposit is offered for printing (no here), its correction is not.
  open(7);
  flow->act(Action::Start);
  rt.vars().assign("CCOMPANY", Value::text("M01"));
  rt.vars().assign("CAMOUNT", Value::number(1000));
  ui.answers = {false};
  flow->act(Action::Save);
  EXPECT_EQ(flow->step(), 0);
  EXPECT_EQ(cp874ToUtf8(ui.said.back().text), "พิมพ์ใบรับฝากเงิน");
  EXPECT_EQ(view.printed.size(), 1u);
  const size_t before = ui.said.size();
  flow->act(Action::Edit);
  flow->act(Action::Save);
  EXPECT_EQ(flow->step(), 0);
  EXPECT_EQ(ui.said.size(), before);
  flow->act(Action::Print);
  EXPECT_EQ(view.printed.back(), "Ticket7");
}

// The checks of the fields a document's correction leaves: the time of day, the money amount,
// the edited number, and the merchant's code through its browser.
TEST_F(TransactionFlowTest, FieldChecks) {
  struct Case {
    int kind;
    const char* variable;
    Value value;
    bool accepted;
    const char* told;  // the message, when refused
  };
  const Case cases[] = {{7, "CTIME", Value::text("09:30"), true, ""},
                        {7, "CTIME", Value::text("24:10"), false, "เวลาไม่ถูกต้อง ต้องเป็นชั่วโมง:นาที"},
                        {7, "CAMOUNT", Value::number(0), false, "จำนวนเงินต้องมากกว่าศูนย์"},
                        {8, "CAMOUNT", Value::number(-5), false, "จำนวนเงินต้องมากกว่าศูนย์"},
                        {9, "CAMOUNT", Value::number(-5), true, ""},
                        {7, "CTICKET", Value::text("000001"), true, ""},
                        {7, "CTICKET", Value::text("000002"), true, ""},
                        {7, "CTICKET", Value::text("12"), false, "เลขที่เอกสารต้องเป็นตัวเลข 6 หลัก"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + " of kind " + std::to_string(c.kind));
    open(c.kind);
    stored();
    open(c.kind);
    flow->act(Action::Edit);
    ASSERT_EQ(flow->step(), 3);
    ui.said.clear();
    flow->field(c.variable) = c.value;
    EXPECT_EQ(flow->fieldLeft(placeOf(c.variable)), c.accepted);
    EXPECT_EQ(said(), c.told);
  }
  // A merchant's code not chosen in its browser keeps the operator in the field.
  open(7);
  flow->act(Action::Start);
  view.codeChosen = false;
  EXPECT_FALSE(flow->fieldLeft(placeOf("CCOMPANY")));
  EXPECT_EQ(view.looked, std::vector<int>{2});
}

}  // namespace

// Dates, times, weights and money stand centred in their fields on every screen; plates, codes,
// names and remarks start at the left.
TEST_F(TransactionFlowTest, FiguresAreShownCentred) {
  const std::set<std::string> centred = {"CDAYIN", "CDAYOUT", "CTMIN",  "CTMOUT", "CWIN",    "CWOUT",
                                         "CADJ_W", "CPRICE",  "CMOVE",  "CSCALE", "CADJ_M",  "CNET",
                                         "CQTY",   "CAMOUNT", "CTOTAL", "CDATE",  "CTIME",   "CMONEY",
                                         "CSTOCK", "CAVER",   "CAVER2"};
  for (int kind = 1; kind <= 9; ++kind) {
    open(kind);
    for (const weighing::FieldPlace& f : flow->layout().fields)
      EXPECT_EQ(weighing::shownCentred(f, flow->field(f.variable)), centred.count(f.variable) == 1)
          << "kind " << kind << " " << f.variable;
  }
}
