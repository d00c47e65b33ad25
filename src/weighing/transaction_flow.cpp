/*
 * Drives one transaction screen. The constructor binds each layout field to its screen variable,
 * turns the operator's permission digit into rights_ and, for weighing kinds, reads remark
 * captions and default expressions. display() puts the screen in browse, recomputes every button
 * from rights_ and the current WDATA record, and hands the ScreenState to the view; act()
 * dispatches the buttons. ENEDIT (or documentEntry for documents) begins an entry, keeping the
 * record to return to in vars_.position and the step in vars_.step: 1 a first weighing or new
 * document, 2 a second weighing, 3 a correction. PROCSAVE or PCANCEL end it by setting the step
 * back to 0 (browse) and redisplaying.
 */
#include "weighing/transaction_flow.h"

#include <algorithm>

#include "accounts/business_day.h"
#include "common/globals.h"
#include "common/thai_text.h"
#include "users/permissions.h"
#include "weighing/document_save.h"
#include "weighing/navigation.h"
#include "weighing/record_display.h"

namespace weighing {

using common::thai;
using xbase::Value;

namespace {

// The number the save will take, shown while the step is entered; blank when the counter cannot be
// read (the operator has been told, and the save takes its number then or refuses).
Value numberToCome(storage::RunningNumbers& numbers, int counterRecord) {
  // When next() gives no number, the ticket field shows six blanks instead.
  return Value::text(numbers.next('R', counterRecord).value_or(std::string(6, ' ')));
}

// A remark default of a new document, padded with blanks to the field's 50 characters.
Value padded(const char* text) {
  std::string t = thai(text);
  // Only lengthens: a text already over 50 characters is kept whole. A 20-character remark gets 30
  // blanks.
  t.resize(std::max<size_t>(t.size(), 50), ' ');
  return Value::text(t);
}

}  // namespace

TransactionFlow::TransactionFlow(FlowContext& c, const Family& family, TransactionView& view)
    : c_(c),
      rt_(c.save.rt),
      family_(family),
      view_(view),
      layout_(screenLayout(family.kind)),
      vars_(c.save.rt.vars()) {
  // The digit is shown through vars_.level and becomes rights_ (add, edit, remove, print), which
  // display() reads for every button.
  const int digit = users::permissionLevel(common::globalText(rt_, "CTRUSTEE"), family_.descriptor().permission);
  vars_.level = Value::number(digit);
  rights_ = users::recordRights(digit);
  // Pointers are taken once here so field() reaches a variable by name; at() throws for a name
  // that is not in the layout.
  for (const FieldPlace& f : layout_.fields) fieldSlots_[f.variable] = rt_.vars().find(f.variable);
  // Only weighing kinds read captions and default expressions; for a document defaults_ stays
  // empty.
  if (!family_.document()) weighingSettings();
}

xbase::WorkArea& TransactionFlow::wdata() { return *rt_.workspace().find(family_.descriptor().alias); }

// The remark captions ("Name") and the default expressions ("Variable") of a weighing kind.
void TransactionFlow::weighingSettings() {
  const char* remarkDefaults[3] = {"หมายเหตุ", "", ""};
  // Without a price there is one default caption; a price family gets three.
  if (family_.price()) remarkDefaults[0] = "ความชื้น", remarkDefaults[1] = "สิ่งเจือปน", remarkDefaults[2] = "หมายเหตุ";
  const std::string n = std::to_string(family_.kind);
  Value* captions[3] = {&vars_.remarkName1, &vars_.remarkName2, &vars_.remarkName3};
  for (int i = 1; i <= 3; ++i) {
    const std::string key = "Remark" + n + std::to_string(i);
    // A configured Name caption wins; an empty or absent key, or no config reader, falls back to
    // the default.
    std::string caption = c_.configValue ? c_.configValue("Name", key) : std::string();
    if (caption.empty()) caption = thai(remarkDefaults[i - 1]);
    *captions[i - 1] = Value::text(caption);
  }
  if (c_.configValue) {
    // For kind 4 the keys are Var41..Var43, Remark41..Remark43, Price4, Move4, Scale4, Adj_W4 and
    // Adj_M4.
    for (const std::string& key : {"Var" + n + "1", "Var" + n + "2", "Var" + n + "3", "Remark" + n + "1",
                                   "Remark" + n + "2", "Remark" + n + "3", "Price" + n, "Move" + n, "Scale" + n,
                                   "Adj_W" + n, "Adj_M" + n}) {
      const std::string e = c_.configValue("Variable", key);
      // Only non-empty expressions are kept, so an absent key leaves no entry in defaults_.
      if (!e.empty()) defaults_[key] = e;
    }
  }
}

// A document names what its codes stand for and shows the merchant's balance at once.
void TransactionFlow::named(const char* codeTable, Value& name, const char* variable) {
  xbase::WorkArea* t = rt_.workspace().find(codeTable);
  // The name is blank when the code table is not open or is at end of file after the lookup.
  name = t && !t->eof() ? t->get("NAME") : Value::text("");
  redisplay(variable);
  view_.showBalance(SHOWSTAT(rt_));
}

bool TransactionFlow::fieldLeft(const FieldPlace& f) {
  const std::string variable = f.variable;
  const Value& current = field(variable);
  // Only a text value gives the typed string; a number or date field gives an empty one.
  const std::string typed = current.type() == Value::Type::Text ? current.asText() : std::string();
  const int kind = family_.kind;
  common::OperatorInterface& ui = c_.save.ui;
  auto shown = [this](const std::string& v) { redisplay(v); };
  switch (f.check) {
    case FieldCheck::Merchant:
      // A failed lookup returns false, which keeps the operator in the field.
      if (!view_.lookupCode(2, "CCOMPANY", typed, variable)) return false;
      if (family_.document()) {
        named("COMPANY", vars_.merchantName, "CCOMNAME");
        return true;
      }
      // Weighing kinds run PROCSAY for field 0 (field 1 for a product). It may change other
      // variables, and each one it changes is redrawn through shown.
      PROCSAY(rt_, ui, kind, 0, defaults_, shown);
      redisplay("CCOMNAME");
      return true;
    case FieldCheck::Farmer:
      if (!view_.lookupCode(1, "CFARMER", typed, variable)) return false;
      // The farmer's name is filled only when blank, so a name already entered stays.
      if (vars_.farmerName.asText().find_first_not_of(' ') == std::string::npos)
        vars_.farmerName = rt_.workspace().find("FARMER")->get("NAME");
      redisplay("CFMNAME");
      return true;
    case FieldCheck::Seller:
      // A seller is looked up among the merchants (table 2) but kept in CFARMER, and its name
      // always replaces the farmer name.
      if (!view_.lookupCode(2, "CFARMER", typed, variable)) return false;
      vars_.farmerName = rt_.workspace().find("COMPANY")->get("NAME");
      redisplay("CFMNAME");
      return true;
    case FieldCheck::Product:
      if (!view_.lookupCode(5, "CPRODUCT", typed, variable)) return false;
      if (family_.document()) {
        named("PRODUCT", vars_.productName, "CPRONAME");
        return true;
      }
      PROCSAY(rt_, ui, kind, 1, defaults_, shown);
      return true;
    case FieldCheck::Calculate:
      PROCSAY(rt_, ui, kind, f.field, defaults_, shown);
      // The four totals are redrawn whether or not PROCSAY changed them.
      for (const char* v : {"CNET", "CQTY", "CAMOUNT", "CTOTAL"}) redisplay(v);
      return true;
    case FieldCheck::DayLock:
      // Only a date value is checked against the lock date; any other type passes.
      return current.type() == Value::Type::Date ? accounts::DAYLOCK(rt_, ui, current.asDate()) : true;
    case FieldCheck::Time:
      if (realTime(typed)) return true;
      ui.message(thai("เวลาไม่ถูกต้อง ต้องเป็นชั่วโมง:นาที"), thai("  ส่วนบันทึกข้อมูล"));
      return false;
    case FieldCheck::Amount:
      // Fails only when the family requires a positive amount and the amount is 0 or less.
      if (family_.amount != AmountRule::Positive || current.asNumber() > 0) return true;
      ui.message(thai("จำนวนเงินต้องมากกว่าศูนย์"), thai("  ส่วนบันทึกข้อมูล"));
      return false;
    case FieldCheck::Number: {
      xbase::WorkArea& w = wdata();
      // In a correction, position is the edited record. Its own number passes unchanged, and any
      // other number must be free according to numberAvailable. goTo moves WDATA.
      const uint32_t position = static_cast<uint32_t>(vars_.position.asNumber());
      w.goTo(position);
      const bool same = !w.eof() && w.get("TICKET").asText() == typed;
      return same || numberAvailable(rt_, ui, typed, position);
    }
    case FieldCheck::None: return true;
  }
  return true;
}

void TransactionFlow::load() { showRecord(rt_, family_.kind); }

void TransactionFlow::opened() {
  // The cue plays only when the runtime defines TSOUND.
  if (rt_.findFunction("TSOUND")) rt_.evaluate("TSOUND(" + std::to_string(family_.cue) + ")");
}

void TransactionFlow::display() {
  xbase::WorkArea& w = wdata();
  // WDATA is selected so that unqualified work-area operations that follow act on it.
  rt_.workspace().select(w.number());
  // The start button tells the merchant's booked balance of the day (removed when there is none).
  view_.showBalance(showRecord(rt_, family_.kind));
  // The position in the screen's order, of all records (marked ones too).
  vars_.recordText = Value::text("Rec.:" + std::to_string(w.keyPosition()) + "/" + std::to_string(w.recCount()));
  // In browse every field is read-only.
  for (const FieldPlace& f : layout_.fields) state_.editable[f.variable] = false;
  const bool any = w.recCount() > 0 && !w.eof();
  // An empty table or end of file turns off Edit, Delete and Print. A marked record keeps Delete
  // but loses Edit and Print.
  const bool marked = any && w.deleted();
  for (Action a : {Action::Previous, Action::Next, Action::First, Action::Last, Action::Search, Action::Exit})
    set(a, true);
  set(Action::Start, rights_.add);
  set(Action::Edit, any && !marked && rights_.edit);
  set(Action::Delete, any && rights_.remove);
  set(Action::Print, any && !marked && rights_.print);
  set(Action::Save, false);
  set(Action::Cancel, false);
  // The weighing buttons W1 and W2 are used only during an entry.
  state_.weighIn = state_.weighOut = false;
  view_.show(state_);
}

void TransactionFlow::act(Action action) {
  switch (action) {
    // PROCMOVE modes: 1 next, 2 previous, 3 last, 4 first (5 and 6 are searches).
    case Action::Previous: move(2); break;
    case Action::Next: move(1); break;
    case Action::First: move(4); break;
    case Action::Last: move(3); break;
    case Action::Start: ENEDIT(true); break;
    case Action::Edit: edit(); break;
    case Action::Delete:
      // The redisplay afterwards shows the record's new mark in its buttons.
      PDELETE(c_.save.booking, family_.kind);
      display();
      break;
    case Action::Search:
      view_.searchRecords(family_.document() ? 6 : 5);
      display();
      break;
    case Action::Save: PROCSAVE(); break;
    case Action::Cancel: PCANCEL(); break;
    case Action::Print: print(); break;
    case Action::Exit: break;  // the screen closes its dialog
  }
}

void TransactionFlow::move(int mode) {
  PROCMOVE(rt_, mode);
  display();
}

void TransactionFlow::edit() {
  xbase::WorkArea& w = wdata();
  // A record marked for deletion is not edited; the operator is told instead.
  if (!w.eof() && w.deleted()) c_.save.ui.message(thai("ข้อมูลนี้ถูกสั่งลบ"), "");
  else ENEDIT(false);
}

void TransactionFlow::enableFields(int stepNow, bool completed) {
  // Weights can be changed only in a correction, and only with weight-edit permission.
  const bool weights = users::weightEditAllowed(rt_, family_.descriptor().permission);
  for (const FieldPlace& f : layout_.fields) {
    bool on = false;
    switch (f.editable) {
      case Editable::Never: break;
      case Editable::Key: on = stepNow == 3; break;
      case Editable::FirstWeight: on = stepNow == 3 && weights; break;
      // The second weight and time open only when correcting a ticket that is completed (STAT
      // "2").
      case Editable::SecondWeight: on = stepNow == 3 && completed && weights; break;
      case Editable::SecondTime: on = stepNow == 3 && completed; break;
      case Editable::Always: on = true; break;
      // Charge fields open during a second weighing, or when the record is completed.
      case Editable::Charges: on = stepNow == 2 || completed; break;
    }
    state_.editable[f.variable] = on;
  }
}

// The buttons of an entry: Save (when it can be saved yet) and Cancel. Exit is off too: an entry
// is left by saving or cancelling it (Escape cancels).
void TransactionFlow::entryButtons(bool saveOn) {
  // Every button, Exit included, goes off, so the dialog is left only through Save or Cancel.
  state_.buttons.fill(false);
  set(Action::Save, saveOn);
  set(Action::Cancel, true);
}

// A new document (append) or the correction of the shown one.
void TransactionFlow::documentEntry(xbase::WorkArea& w, bool append) {
  // position holds the record to return to on cancel; it is 0 when none was shown.
  const uint32_t before = w.eof() ? 0 : w.recNo();
  vars_.position = Value::number(before);
  if (append) w.goTo(0);
  // display() resets the buttons and fields to browse with step 0. enableFields and entryButtons
  // must come after it to replace them.
  vars_.step = Value::number(0);
  display();
  const int stepNow = append ? 1 : 3;
  vars_.step = Value::number(stepNow);
  if (append) {
    // This number is only shown; the save takes its own number or refuses.
    vars_.ticket = numberToCome(c_.save.numbers, family_.descriptor().counterRecord);
    vars_.date = Value::date(accounts::calendarToday(rt_));
    vars_.time = Value::text(accounts::clockTime(rt_));
    // The two remark defaults are filled only for families without a product.
    if (!family_.product()) {
      vars_.remark1 = padded(family_.remark1);
      vars_.remark2 = padded(family_.remark2);
    }
  }
  enableFields(stepNow, false);
  entryButtons(true);
  view_.show(state_);
  view_.focusField(append ? "CCOMPANY" : "CTICKET");
}

void TransactionFlow::ENEDIT(bool start) {
  xbase::WorkArea& w = wdata();
  rt_.workspace().select(w.number());
  // A booked transaction dated before the lock date is not corrected (a waiting ticket is not
  // booked yet).
  if (!start && !w.eof()) {
    // A document is always booked; a ticket only once completed (STAT "2"). So a waiting ticket is
    // corrected whatever its date.
    const bool booked = family_.document() || w.get("STAT").asText() == "2";
    // lockedRefusal returns true when the date is on or before the lock and it has refused.
    if (booked && accounts::lockedRefusal(rt_, c_.save.ui, w.get(family_.descriptor().dateField).asDate())) return;
  }
  if (family_.document()) {
    documentEntry(w, start);
    return;
  }
  const uint32_t before = w.eof() ? 0 : w.recNo();
  int stepNow = 3;
  std::string plate;
  if (start) {
    const std::optional<std::string> typed = view_.askPlate();
    // If the operator cancels the plate question, the record shown before comes back.
    if (!typed) {
      w.goTo(before);
      return;
    }
    plate = *typed;
    // A waiting ticket for the plate makes this a second weighing; otherwise it is a first
    // weighing on a new record.
    if (const std::optional<uint32_t> waiting = findWaiting(rt_, plate)) {
      stepNow = 2;
      plate = w.get("TRUCK").asText();
      w.goTo(*waiting);
    } else {
      stepNow = 1;
      w.goTo(0);
    }
  }
  // For a first weighing, position keeps the record shown before (for cancel); otherwise it holds
  // the ticket being weighed or corrected.
  vars_.position = Value::number(stepNow == 1 ? before : w.recNo());
  vars_.step = Value::number(0);
  display();
  vars_.step = Value::number(stepNow);
  const Value today = Value::date(accounts::calendarToday(rt_));
  const Value hhmm = Value::text(accounts::clockTime(rt_));
  if (stepNow == 1) {
    vars_.ticket = numberToCome(c_.save.numbers, family_.descriptor().counterRecord);
    vars_.truck = Value::text(plate);
    vars_.dayIn = today;
    vars_.timeIn = hhmm;
    // Price families start from the price held in the global CVARPRC.
    if (family_.price()) vars_.price = common::globalValue(rt_, "CVARPRC");
    // weighIn enables W1 and weighOut enables W2; weightTaken turns them off again.
    state_.weighIn = true;
  } else if (stepNow == 2) {
    vars_.truck = Value::text(plate);
    vars_.dayOut = today;
    vars_.timeOut = hhmm;
    state_.weighOut = true;
  }
  const bool completed = !w.eof() && w.get("STAT").asText() == "2";
  enableFields(stepNow, completed);
  // A weighing cannot be saved until weightTaken turns Save on; a correction can be saved at once.
  entryButtons(stepNow == 3);
  view_.show(state_);
  view_.focusField(stepNow == 3 ? "CTICKET" : "CCOMPANY");
}

void TransactionFlow::weightTaken(int pass) {
  view_.refresh(pass == 1 ? "CWIN" : "CWOUT");
  (pass == 1 ? state_.weighIn : state_.weighOut) = false;
  set(Action::Save, true);
  view_.show(state_);
  view_.focusButton(Action::Save);
}

void TransactionFlow::weighed(int pass) {
  // PROCSAY field 5 follows the first pass and field 6 the second.
  PROCSAY(rt_, c_.save.ui, family_.kind, pass == 1 ? 5 : 6, defaults_,
          [this](const std::string& v) { view_.refresh(v); });
  view_.refreshFields();
}

void TransactionFlow::PROCSAVE() {
  const int stepNow = step();
  const uint32_t position = static_cast<uint32_t>(vars_.position.asNumber());
  // A document passes only whether it is new (step 1); a ticket passes the step and position.
  const SaveResult saved = family_.document() ? saveDocument(c_.save, family_.kind, stepNow == 1, position)
                                              : saveTicket(c_.save, family_.kind, stepNow, position);
  // On refusal the entry stays open with its buttons as they were; the operator has already been
  // told why.
  if (saved != SaveResult::Saved) return;
  xbase::WorkArea& w = wdata();
  // position moves to the saved record, so a later cancel or display returns to it.
  vars_.position = Value::number(w.recNo());
  vars_.step = Value::number(0);
  display();
  c_.save.ui.notice(thai(family_.document() ? "บันทึกเอกสารเลขที่ " : "บันทึกใบชั่งเลขที่ ") + w.get("TICKET").asText() +
                    thai(" เรียบร้อยแล้ว"));
  view_.focusButton(Action::Start);  // ready for the next truck or document
  // The print question follows a second weighing, or a new document.
  if (stepNow == (family_.document() ? 1 : 2) &&
      c_.save.ui.askYesNo(thai(family_.printQuestion), thai(family_.printTitle), true))
    print();
}

void TransactionFlow::PCANCEL() {
  if (rt_.findFunction("TSOUND")) rt_.evaluate("TSOUND(11)");
  xbase::WorkArea& w = wdata();
  rt_.workspace().select(w.number());
  // Returns to position: for a first weighing or new document, that is the record shown before.
  w.goTo(static_cast<uint32_t>(vars_.position.asNumber()));
  vars_.step = Value::number(0);
  display();
  view_.focusButton(Action::Start);
}

void TransactionFlow::print() {
  xbase::WorkArea& w = wdata();
  // The form follows the ticket's STAT; documents, and end of file, use "1".
  view_.printForm(ticketForm(family_.kind, family_.document() || w.eof() ? "1" : w.get("STAT").asText()));
  display();
}

}  // namespace weighing
