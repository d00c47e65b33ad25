/*
 * Shows the merchants' day records and lets an authorised user add one or change its opening
 * balances. COMSTATUS opens COMPANY and STATUS, relates each STATUS record to its merchant by
 * CODE, and hands STATUS to a StatusScreen. Its browse lists the date, code, merchant name,
 * quantity and money. The add and edit buttons, Enter and double-click all lead to COMSTATEDIT,
 * which edits in a modal dialog and saves through saveOpeningBalance with the screen's
 * BookingContext. That context carries the closing lock, so a save can wait for a closing. The
 * mark button goes to toggleStatusMark, and every table is closed when the screen ends.
 */
#include "accounts/screens/account_status.h"

#include <QDialog>
#include <QPushButton>
#include <QTableView>

#include "accounts/business_day.h"
#include "accounts/opening_balance.h"
#include "accounts/screens/period_closing_dialog.h"
#include "codes/code_tables.h"
#include "codes/screens/code_browser.h"
#include "common/globals.h"
#include "common/thai_text.h"
#include "ui/browse.h"
#include "ui/dialog.h"
#include "ui/dialog_geometry.h"
#include "xbase/date.h"
#include "xbase/picture.h"

namespace accounts::screens {

using common::thai;
using xbase::Value;

namespace {

const char* const kQuantityPicture = "999,999,999";
const char* const kMoneyPicture = "999,999,999.99";

// The value as its field shows it: an untouched field shows the stored value the same way.
std::string shown(const Value& v, const char* picture) {
  // Returns the field's picture text, or an empty text when transformValue fails, so two values
  // that cannot be formatted compare as equal.
  std::string out;
  return xbase::transformValue(v, picture, out) ? out : std::string();
}

class StatusScreen {
 public:
  // booking_ carries the closing lock, which may be null, and the wait from bookingWait, so a save
  // that meets a closing shows a wait the operator can cancel.
  StatusScreen(ui::ScreenContext& c, int digit, xbase::WorkArea& status, storage::ClosingLock* closing)
      : c_(c),
        rights_(codes::editRights(digit)),
        status_(status),
        booking_{c.rt, c.access, c.ui, {}, closing,
                 bookingWait(c.parent)},
        dialog_(c.parent, 600, 470, thai("  ตารางข้อมูลสถานะของพ่อค้า"), c.screenFont) {}
  void run();

 private:
  void COMSTATEDIT(bool append);
  // Enter is bound only while no editor is open. COMSTATEDIT clears the binding on entry and
  // restores it on each way out, so Enter inside the editor cannot start a second edit.
  void enterOn() {
    dialog_.setEnterAction([this] {
      // Enter and double-click check the edit right themselves, because only the edit button is
      // disabled without it.
      if (rights_.edit) COMSTATEDIT(false);
    });
  }

  ui::ScreenContext& c_;
  codes::EditRights rights_;
  xbase::WorkArea& status_;
  BookingContext booking_;
  ui::Dialog dialog_;
  std::unique_ptr<ui::Browse> browse_;
};

void StatusScreen::COMSTATEDIT(bool append) {
  dialog_.setEnterAction({});
  xbase::Workspace& ws = c_.rt.workspace();
  ws.select(status_.number());
  // The record to return to when nothing is stored. It is 0 at end of file, and append also passes
  // 0 to saveOpeningBalance.
  const uint32_t start = status_.eof() ? 0 : status_.recNo();
  if (!append && status_.eof()) {
    c_.ui.message(thai("ไม่มีข้อมูลในตารางรหัส !"), thai("  ส่วนแก้ไขข้อมูลในตารางรหัส"));
    enterOn();
    return;
  }
  // statusChangeable decides whether this record may be edited now. When it may not, the edit ends
  // and the browse stays as it was.
  if (!append && !statusChangeable(booking_, status_)) {
    enterOn();
    return;
  }
  Value date = append ? Value::date(calendarToday(c_.rt)) : status_.get("DATE");
  Value code = append ? Value::text(std::string(10, ' ')) : status_.get("CODE");
  // The key the record had when it was opened (dtos of its date plus its code), empty for a new
  // record. statusKeyFree compares the key that is entered against it.
  const std::string openedKey = append ? std::string() : xbase::dtos(date.asDate()) + code.asText();
  Value name = Value::text("");
  // The name comes from COMPANY's current record, which the relation set in COMSTATUS keeps on
  // this record's merchant. A new record starts with no name.
  if (xbase::WorkArea* company = ws.find("COMPANY"); company && !append && !company->eof())
    name = company->get("NAME");
  const Value storedQuantity = append ? Value::number(0, 12, 2) : status_.get("P_BEG");
  const Value storedMoney = append ? Value::number(0, 12, 2) : status_.get("M_BEG");
  // The stored values are kept apart so that the save can tell whether a balance field was
  // changed.
  Value quantity = storedQuantity, money = storedMoney;

  ui::Dialog editor(dialog_.widget(), 400, 220,
                    thai(append ? "  เพิ่มข้อมูลสถานะของพ่อค้า" : "  แก้ไขข้อมูลสถานะของพ่อค้า"), c_.screenFont);
  const char* captions[] = {"&วันที่", "&รหัสพ่อค้า", "&ชื่อพ่อค้า", "&จำนวนยกมา", "&ยอดเงินยกมา"};
  for (int i = 0; i < 5; ++i) editor.label(10 + 15 * i, 20, thai(captions[i]), 48, 12);
  ui::EditField& dateField = editor.edit(
      10, 70, 120, 12, [&] { return date; }, [&](const Value& v) { date = v; });
  dateField.widget()->setObjectName("date");
  // The date must be a real, non-empty date that DAYLOCK allows.
  dateField.setValid([&] {
    return date.type() == Value::Type::Date && date.asDate() != xbase::kEmptyDate &&
           DAYLOCK(c_.rt, c_.ui, date.asDate());
  });
  ui::EditField* nameField = nullptr;
  ui::EditField& codeField = editor.edit(
      25, 70, 120, 12, [&] { return code; }, [&](const Value& v) { code = v; }, "@!");
  codeField.widget()->setObjectName("code");
  codeField.setValid([&] {
    // The code popup opens over the editor. The typed code goes in through a private CCOMPANY in a
    // new variable frame, and the choice is read back before that frame is popped.
    ui::ScreenContext inner = c_;
    inner.parent = editor.widget();
    const std::string typed = code.asText();
    Value holder = Value::text(typed);
    c_.rt.vars().pushFrame();
    c_.rt.vars().declarePrivate("CCOMPANY") = holder;
    const bool accepted =
        codes::screens::POPCODE(inner, 2, 2, typed, {"CCOMPANY", "STATUS", [] {}});
    const Value chosen = *c_.rt.vars().find("CCOMPANY");
    c_.rt.vars().popFrame();
    // When the popup is not accepted, the code field stays invalid and the entered code is not
    // taken.
    if (!accepted) return false;
    code = chosen;
    codeField.refresh();
    if (xbase::WorkArea* company = ws.find("COMPANY")) name = company->get("NAME");
    if (nameField) nameField->refresh();
    // STATUS is selected again before statusKeyFree, so the key check works on the day records and
    // not on whatever area the popup left selected.
    ws.select(status_.number());
    return statusKeyFree(booking_, openedKey, xbase::dtos(date.asDate()) + code.asText());
  });
  nameField = &editor.edit(40, 70, 120, 12, [&] { return name; }, [&](const Value& v) { name = v; });
  // The name is only shown and can never be entered.
  nameField->setWhen([] { return false; });
  ui::EditField& quantityField = editor.edit(
      55, 70, 120, 12, [&] { return quantity; }, [&](const Value& v) { quantity = v; }, kQuantityPicture);
  quantityField.widget()->setObjectName("quantity");
  ui::EditField& moneyField = editor.edit(
      70, 70, 120, 12, [&] { return money; }, [&](const Value& v) { money = v; }, kMoneyPicture);
  moneyField.widget()->setObjectName("money");
  bool saved = false;
  editor.button(90, 50, 30, 12, thai("&บันทึก"), [&] {
    // Nothing is saved while any field is still not accepted, and the editor stays open.
    if (!editor.fieldsAccepted()) return;
    saved = true;
    editor.widget()->accept();
  }, ui::ButtonRole::Default)->setObjectName("save");
  editor.button(90, 110, 30, 12, thai("&ยกเลิก"), [&] { editor.widget()->reject(); }, ui::ButtonRole::Cancel)->setObjectName("cancel");
  editor.exec();

  bool stored = false;
  if (saved) {
    OpeningBalance b;
    // A value of the wrong type is passed as an empty date or an empty code, which
    // saveOpeningBalance receives as it is.
    b.date = date.type() == Value::Type::Date ? date.asDate() : xbase::kEmptyDate;
    b.code = code.type() == Value::Type::Text ? code.asText() : std::string();
    // A field left as it was shown keeps the stored value exactly.
    if (shown(quantity, kQuantityPicture) != shown(storedQuantity, kQuantityPicture)) b.quantity = quantity.asNumber();
    if (shown(money, kMoneyPicture) != shown(storedMoney, kMoneyPicture)) b.money = money.asNumber();
    if (append) {
      // A new record stores both balances, with 0 for any field that was not changed.
      b.quantity = b.quantity.value_or(0);
      b.money = b.money.value_or(0);
    }
    stored = saveOpeningBalance(booking_, append ? 0 : start, b);
  }
  ws.select(status_.number());
  if (stored && append) {
    // BROWADJ: the new record on its true line when that is on the first screen.
    browse_->refresh();
    // The highlight goes to the line where the new record sorts among dtos(date)+code, counted by
    // linesAbove and limited to the lines of one screen.
    browse_->setHighlightLine(
        codes::linesAbove(c_.rt, status_, "dtos(status->date)+status->code", "", browse_->visibleLines() - 1));
  } else if (!stored) {
    // When nothing was stored, the browse returns to the record the edit started from.
    status_.goTo(start);
  }
  browse_->refresh();
  browse_->widget()->setFocus();
  enterOn();
}

void StatusScreen::run() {
  xbase::Workspace& ws = c_.rt.workspace();
  using ui::Browse;
  std::vector<Browse::Column> columns = {
      Browse::fieldColumn(status_, "DATE", thai("  วันที่"), 13),
      Browse::fieldColumn(status_, "CODE", thai("  รหัสพ่อค้า"), 10),
      {thai("    ชื่อพ่อค้า"),
       [&ws] {
         // The name column reads COMPANY's current record, which the relation moves with each
         // STATUS record; with no match it shows nothing.
         xbase::WorkArea* company = ws.find("COMPANY");
         return company && !company->eof() ? company->get("NAME").asText() : std::string();
       },
       20},
      Browse::fieldColumn(status_, "P_BEG", thai("จำนวน "), 13, kQuantityPicture),
      Browse::fieldColumn(status_, "M_BEG", thai("ยอดเงิน "), 13, kMoneyPicture)};
  browse_ = std::make_unique<Browse>(dialog_.widget(), ui::controlRect(2, 2, 300, 200), status_, columns);
  browse_->widget()->setObjectName("browse");
  browse_->setDoubleClick([this] {
    if (rights_.edit) COMSTATEDIT(false);
  });
  QPushButton* add = dialog_.button(210, 35, 30, 12, thai("เ&พิ่ม"), [this] { COMSTATEDIT(true); });
  add->setObjectName("add");
  // Each button follows the rights of the permission digit: adding, editing and marking are each
  // enabled on their own.
  add->setEnabled(rights_.add);
  QPushButton* edit = dialog_.button(210, 75, 30, 12, thai("แ&ก้ไข"), [this] { COMSTATEDIT(false); });
  edit->setObjectName("edit");
  edit->setEnabled(rights_.edit);
  QPushButton* mark = dialog_.button(210, 115, 30, 12, thai("&ลบ"), [this] {
    toggleStatusMark(booking_);
    browse_->refresh();
  });
  mark->setObjectName("delete");
  mark->setEnabled(rights_.remove);
  dialog_.button(210, 155, 30, 12, thai("&บนสุด"), [this] { browse_->goTop(); }, ui::ButtonRole::Abandon)->setObjectName("top");
  dialog_.button(210, 195, 30, 12, thai("ล่าง&สุด"), [this] { browse_->goBottom(); }, ui::ButtonRole::Abandon)->setObjectName("bottom");
  dialog_.button(210, 235, 30, 12, thai("&ออก"), [this] { dialog_.widget()->accept(); }, ui::ButtonRole::Cancel)->setObjectName("exit");
  enterOn();
  dialog_.onShown([this] { browse_->widget()->setFocus(); });
  dialog_.exec();
  // The Enter binding is cleared after the dialog closes, so its callback into this screen cannot
  // run once the screen is gone.
  dialog_.setEnterAction({});
}

}  // namespace

void COMSTATUS(ui::ScreenContext& c, int digit, storage::ClosingLock* closing) {
  xbase::CallScope entered(c.rt.calls(), "account_status", "COMSTATUS", {xbase::Value::number(digit)});
  xbase::Workspace& ws = c.rt.workspace();
  // Every area is closed first, so COMPANY and STATUS are opened afresh.
  ws.closeAll();
  const std::string cdrv1 = common::globalText(c.rt, "CDRV1", ".\\"), cdrv2 = common::globalText(c.rt, "CDRV2", ".\\");
  // COMPANY is opened from CDRV1 in code order and STATUS from CDRV2 in dtos(date)+code order.
  // When either fails, everything is closed and the screen is not shown.
  if (!c.access.OPEN(cdrv1, "COMPANY", "code", false, "COMPANY", "COMPANY") ||
      !c.access.OPEN(cdrv2, "STATUS", "dtos(date)+code", false, "STATUS", "STATUS")) {
    ws.closeAll();
    return;
  }
  xbase::WorkArea& status = *ws.find("STATUS");
  const int company = ws.find("COMPANY")->number();
  // Each move in STATUS positions COMPANY on the record whose key is this record's CODE.
  status.setRelation(company, [](xbase::WorkArea& a, std::string& out) { out = a.get("CODE").asText(); },
                     "status->CODE");
  ws.select(status.number());
  status.goTop();
  StatusScreen screen(c, digit, status, closing);
  screen.run();
  ws.closeAll();
  // All areas are closed again and area 1 is left selected.
  ws.select(1);
}

}  // namespace accounts::screens
