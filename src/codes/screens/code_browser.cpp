/*
 * POPCODE opens or selects a code table, places it on the value given and runs a Browser dialog
 * over it. In mode 1 the browser maintains the table: Enter and double-click edit, and all tables
 * are closed afterwards. In other modes Enter and double-click pick the current code, which assign
 * writes to the caller's variable. A value found at once in mode 2 is assigned with no dialog.
 * Browser keeps the prefix and search texts padded to 20 as the buffers of its two edit fields.
 * Its buttons run through the code_tables functions, and redraw refreshes the browse and the
 * record count after each change. Enter is switched off while an editor is open.
 */
#include "codes/screens/code_browser.h"
#include "platform/host_path.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "codes/code_tables.h"
#include "codes/screens/code_editor.h"
#include "common/thai_text.h"
#include "ui/browse.h"
#include "ui/dialog.h"
#include "ui/dialog_geometry.h"
#include "ui/qt_text.h"
#include "users/permissions.h"
#include "xbase/picture.h"

namespace codes::screens {

using common::thai;
using xbase::Value;

namespace {

// Pads with spaces and never shortens: "AB" padded to 20 is "AB" and 18 spaces, and a longer text
// is kept whole.
std::string padded(std::string s, size_t width) {
  s.resize(std::max(s.size(), width), ' ');
  return s;
}

// Formats the count with the picture, which gives thousands separators, and trims the leading
// spaces.
std::string recordCountText(xbase::WorkArea& area) {
  std::string count;
  xbase::transformValue(Value::number(area.recCount()), "999,999,999,999", count);
  return "Record = " + upperTrimmed(count);
}

// An existing variable is overwritten and a missing one is declared private. The redisplay
// callback runs next, then the area of returnAlias is selected again when it exists.
void assign(ui::ScreenContext& c, const LookupTarget& target, const Value& v) {
  if (!target.variable.empty()) {
    if (Value* slot = c.rt.vars().find(target.variable)) *slot = v;
    else c.rt.vars().declarePrivate(target.variable) = v;
  }
  if (target.redisplay) target.redisplay();
  if (!target.returnAlias.empty())
    if (xbase::WorkArea* back = c.rt.workspace().find(target.returnAlias)) c.rt.workspace().select(back->number());
}

// One open browser: its dialog, browse, fields and the operations behind its buttons.
class Browser {
 public:
  // The rights come from the digit at the table's position in CTRUSTEE. The prefix is padded to
  // 20, the width of its edit field.
  Browser(ui::ScreenContext& c, int mode, const CodeTable& table, xbase::WorkArea& area, const std::string& prefix)
      : c_(c),
        mode_(mode),
        table_(table),
        area_(area),
        rights_(editRights(users::permissionLevel(trustee(), table.permission))),
        prefix_(padded(prefix, 20)),
        search_(20, ' '),
        dialog_(c.parent, 606, 490, thai(table.title), c.screenFont) {}

  bool run();

 private:
  // A missing or non-text CTRUSTEE gives an empty string.
  std::string trustee() {
    const Value* t = c_.rt.vars().find("CTRUSTEE");
    return t && t->type() == Value::Type::Text ? t->asText() : std::string();
  }
  void enterOn() {
    dialog_.setEnterAction([this] { CSELECT(); });
  }
  void enterOff() { dialog_.setEnterAction({}); }
  void redraw() {
    browse_->refresh();
    count_->setText(ui::toQt(recordCountText(area_)));
    browse_->widget()->setFocus();
  }

  void CSELECT();
  bool CFILTER();
  bool CSEARCH();
  void CDELETE();
  void CGOTOP(int where) {
    if (where == 0) browse_->goTop();
    else browse_->goBottom();
    browse_->widget()->setFocus();
  }
  void edit(bool append);

  ui::ScreenContext& c_;
  int mode_;
  const CodeTable& table_;
  xbase::WorkArea& area_;
  EditRights rights_;
  std::string prefix_;
  std::string search_;
  bool accepted_ = false;
  ui::Dialog dialog_;
  std::unique_ptr<ui::Browse> browse_;
  ui::EditField* prefixField_ = nullptr;
  QLabel* count_ = nullptr;
};

// The deletion mark is tested first, so a marked record is neither edited nor picked. In mode 1
// the edit needs the edit right; otherwise nothing is picked at the end of the table.
void Browser::CSELECT() {
  if (!area_.eof() && area_.deleted()) {
    c_.ui.message(thai("ข้อมูลถูกทำเครื่องหมายลบ !"), thai("  ส่วนตารางรหัส"));
    return;
  }
  if (mode_ == 1) {
    if (rights_.edit) edit(false);
    return;
  }
  if (area_.eof()) return;
  accepted_ = true;
  dialog_.widget()->accept();
}

// Rewrites the prefix in place (trimmed, upper-cased, padded), so the field shows what was sought.
// A failed seek leaves the area where it was. It always returns true, so the field's check never
// holds the focus.
bool Browser::CFILTER() {
  prefix_ = padded(upperTrimmed(prefix_), 20);
  prefixField_->refresh();
  if (!seekPrefix(area_, prefix_)) c_.ui.message(thai("ไม่พบรหัสที่ระบุ"), thai("ตารางรหัส"));
  browse_->refresh();
  return true;
}

// A blank search text does nothing and moves nothing.
bool Browser::CSEARCH() {
  if (upperTrimmed(search_).empty()) return true;
  if (!searchForward(area_, prefix_, search_)) c_.ui.alert(thai("ไม่พบข้อมูลที่ระบุ !"), thai("  ส่วนทำการค้นหา"));
  browse_->refresh();
  return true;
}

// The confirmation defaults to no.
void Browser::CDELETE() {
  if (area_.eof()) return;
  const bool marked = area_.deleted();
  if (!c_.ui.askYesNo(thai(marked ? "ยกเลิกเครื่องหมายลบ" : "สั่งทำเครื่องหมายลบ"), thai("กรุณายืนยันการทำงาน"), false))
    return;
  toggleMark(c_.access, area_);
  redraw();
}

// Enter is switched off while the editor runs and restored after the redraw. The editor is
// parented to this dialog.
void Browser::edit(bool append) {
  enterOff();
  if (!append && (area_.eof() || area_.deleted())) {
    c_.ui.message(thai("ไม่สามารถแก้ไขข้อมูลนี้ได้"), thai("ส่วนทำการแก้ไขรหัสข้อมูล"));
  } else {
    c_.rt.workspace().select(area_.number());
    ui::ScreenContext inner = c_;
    inner.parent = dialog_.widget();
    CEDIT(inner, table_.number, append, [this] {
      // BROWADJ: the new record on its true line when that is on the first screen, else on the
      // last visible line.
      browse_->refresh();
      const int line = linesAbove(c_.rt, area_, table_.keyExpression, "", browse_->visibleLines() - 1);
      browse_->setHighlightLine(line);
    });
  }
  redraw();
  enterOn();
}

bool Browser::run() {
  dialog_.label(5, 15, thai(" รหัส"), 30, 12);
  prefixField_ = &dialog_.edit(
      5, 40, 80, 12, [this] { return Value::text(prefix_); }, [this](const Value& v) { prefix_ = v.asText(); }, "@!",
      20);
  prefixField_->widget()->setObjectName("prefix");
  prefixField_->setValid([this] { return CFILTER(); });
  dialog_.label(5, 125, thai("ระบุ"), 30, 12);
  ui::EditField& searchField = dialog_.edit(
      5, 150, 90, 12, [this] { return Value::text(search_); }, [this](const Value& v) { search_ = v.asText(); }, "@!",
      20);
  searchField.widget()->setObjectName("search");
  searchField.setValid([this] { return CSEARCH(); });
  // The click commits the typed text and then validates it, so the search runs once for each
  // click.
  dialog_.button(5, 250, 35, 12, thai("&ค้นหา"), [&searchField] {
    searchField.commit();
    searchField.validate();  // its check is this search: run once
  }, ui::ButtonRole::Abandon)->setObjectName("find");

  // Column widths come from the current record's field texts; the code column falls back to 10
  // when the table has no CODE field.
  std::vector<ui::Browse::Column> columns = {
      {thai(table_.codeHeader), [this] { return area_.get("CODE").asText(); },
       area_.table().fieldIndex("CODE") >= 0 ? static_cast<int>(area_.get("CODE").asText().size()) : 10},
      {thai(table_.nameHeader), [this] { return area_.get("NAME").asText(); },
       static_cast<int>(area_.get("NAME").asText().size())}};
  browse_ = std::make_unique<ui::Browse>(dialog_.widget(), ui::controlRect(20, 2, 300, 200), area_, columns);
  browse_->widget()->setObjectName("browse");
  browse_->setDoubleClick([this] { CSELECT(); });

  QPushButton* ok = dialog_.button(225, 10, 30, 12, thai("&ตกลง"), [this] {
    accepted_ = true;
    dialog_.widget()->accept();
  });
  ok->setObjectName("ok");
  QPushButton* add = dialog_.button(225, 45, 30, 12, thai("เ&พิ่ม"), [this] { edit(true); });
  add->setObjectName("add");
  add->setEnabled(rights_.add);
  QPushButton* change = dialog_.button(225, 80, 30, 12, thai("แ&ก้ไข"), [this] { edit(false); });
  change->setObjectName("edit");
  change->setEnabled(rights_.edit);
  QPushButton* remove = dialog_.button(225, 115, 30, 12, thai("&ลบ"), [this] { CDELETE(); });
  remove->setObjectName("delete");
  remove->setEnabled(rights_.remove);
  dialog_.button(225, 150, 30, 12, thai("&บนสุด"), [this] { CGOTOP(0); }, ui::ButtonRole::Abandon)->setObjectName("top");
  dialog_.button(225, 185, 30, 12, thai("ล่าง&สุด"), [this] { CGOTOP(1); }, ui::ButtonRole::Abandon)->setObjectName("bottom");
  count_ = dialog_.label(225, 230, recordCountText(area_), 70, 12);
  count_->setObjectName("count");

  enterOn();
  // The first filter runs once the dialog is shown, so the browse starts on the prefix.
  dialog_.onShown([this] {
    CFILTER();
    browse_->widget()->setFocus();
  });
  dialog_.exec();
  enterOff();
  return accepted_;
}

}  // namespace

// Returns true only when a code was accepted in the browser, or found at once in mode 2.
bool POPCODE(ui::ScreenContext& c, int mode, int number, const std::string& value, const LookupTarget& target) {
  xbase::CallScope entered(c.rt.calls(), "code_browser", "POPCODE", {xbase::Value::number(mode), xbase::Value::number(number)});
  const CodeTable* table = codeTable(number);
  // Any number outside 1..5 is refused with an alert before any table is touched.
  if (!table) {
    c.ui.alert(thai("ไม่มีตารางรหัสหมายเลข ") + std::to_string(number) + thai(" (มีเฉพาะ 1 ถึง 5)"),
               thai("  ส่วนตารางรหัส"));
    return false;
  }
  xbase::Workspace& ws = c.rt.workspace();
  const int caller = ws.current().number();
  xbase::WorkArea* area = ws.find(table->table);
  // An area already open under the table's alias is reused, not opened again.
  if (area && area->isOpen()) {
    ws.select(area->number());
  } else {
    const Value* folder = c.rt.vars().find("CDRV1");
    // Without a text CDRV1 the table is opened from ".\\".
    const std::string drv = folder && folder->type() == Value::Type::Text ? folder->asText() : std::string(".\\");
    if (!c.access.OPEN(drv, table->table, "code", false, table->table, table->table)) {
      // When the open fails, mode 1 closes every area; other modes select the caller's area again.
      if (mode == 1) ws.closeAll();
      else ws.select(caller);
      return false;
    }
    area = &ws.current();
  }

  const bool blankValue = upperTrimmed(value).empty();
  std::string prefix;
  // The value is sought as typed; on a match mode 2 assigns the code at once without a dialog.
  if (!blankValue && seekTypedCode(*area, value)) {
    if (mode == 2) {
      assign(c, target, area->get("CODE"));
      return true;
    }
    prefix = upperTrimmed(value);
  } else if (!blankValue && area->seek(upperTrimmed(value))) {
    prefix = upperTrimmed(value);
  } else {
    // A blank or unknown value starts the browse at the top with no prefix.
    area->goTop();
  }

  Browser browser(c, mode, *table, *area, prefix);
  const bool accepted = browser.run();
  // Mode 1 always closes every area and reports nothing picked.
  if (mode == 1) {
    ws.closeAll();
    return false;
  }
  // A cancelled browser assigns the value given back, so the caller's variable keeps what was
  // typed.
  assign(c, target, accepted ? area->get("CODE") : Value::text(value));
  return accepted;
}

}  // namespace codes::screens
