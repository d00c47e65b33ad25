#include "weighing/screens/transaction_screen.h"

#include <QDialog>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <array>
#include <map>

#include "accounts/business_day.h"
#include "codes/screens/code_browser.h"
#include "common/thai_text.h"
#include "platform/file.h"
#include "storage/catalogue.h"
#include "ui/dialog.h"
#include "ui/dialog_geometry.h"
#include "ui/qt_text.h"
#include "users/permissions.h"
#include "weighing/calculation.h"
#include "weighing/family.h"
#include "weighing/navigation.h"
#include "weighing/record_display.h"
#include "weighing/screen_layout.h"
#include "weighing/screens/ticket_printer.h"
#include "weighing/screens/record_search.h"
#include "weighing/screens/truck_dialog.h"
#include "weighing/document_save.h"
#include "weighing/ticket_save.h"
#include "weighing/transaction_tables.h"
#include "xbase/date.h"

namespace weighing::screens {

using common::thai;
using xbase::Value;

namespace {

struct Button {
  const char* picture;
  const char* tooltip;          // of a weighing screen
  const char* documentPicture;  // of a document screen
  const char* documentTooltip;
  const char* key;              // its keyboard shortcut, named in the tooltip
  ui::ButtonRole role;          // navigation, exit and cancel leave an entry unchecked
};
using Role = ui::ButtonRole;

// The number the save will take, shown while the step is entered; blank when the counter cannot be
// read (the operator has been told, and the save takes its number then or refuses).
Value numberToCome(storage::RunningNumbers& numbers, int counterRecord) {
  return Value::text(numbers.next('R', counterRecord).value_or(std::string(6, ' ')));
}
// The twelve picture buttons, 01 .. 12. Escape runs cancel during an entry, exit otherwise.
const std::array<Button, 12> kButtons = {
    {{"prev.bmp", "ใบชั่งก่อนหน้า", "prev.bmp", "เอกสารก่อนหน้า", "F6", Role::Abandon},
     {"next.bmp", "ใบชั่งถัดไป", "next.bmp", "เอกสารถัดไป", "F7", Role::Abandon},
     {"top.bmp", "ใบชั่งแรกสุด", "top.bmp", "เอกสารแรกสุด", "F5", Role::Abandon},
     {"bottom.bmp", "ใบชั่งสุดท้าย", "bottom.bmp", "เอกสารสุดท้าย", "F8", Role::Abandon},
     {"Process.bmp", "ชั่งรถเข้า-ออก", "new.bmp", "เพิ่มเอกสารใหม่", "F2", Role::Abandon},
     {"config.bmp", "แก้ไขข้อมูล", "config.bmp", "แก้ไขเอกสารนี้", "F3", Role::Abandon},
     {"del.bmp", "สั่งลบใบชั่งนี้", "del.bmp", "ลบเอกสารนี้", "Del", Role::Abandon},
     {"inspsma.bmp", "ค้นหาใบชั่ง", "inspsma.bmp", "ค้นหาเอกสาร", "F4", Role::Abandon},
     {"save.bmp", "บันทึกข้อมูล", "save.bmp", "บันทึกเอกสาร", "F10", Role::Action},
     {"cancel.bmp", "ยกเลิกการบันทึก", "cancel.bmp", "ยกเลิกการบันทึก", "Esc", Role::Cancel},
     {"report.bmp", "พิมพ์ใบชั่งนี้", "report.bmp", "พิมพ์เอกสารนี้", "F9", Role::Abandon},
     {"door.bmp", "ออกจากส่วนนี้", "door.bmp", "ออกจากส่วนนี้", "Esc", Role::Cancel}}};
// A tooltip that names the button's key: "บันทึกข้อมูล (F10)".
QString withKey(const std::string& tooltip, const char* key) {
  return ui::toQt(tooltip) + QString(" (%1)").arg(QString::fromLatin1(key));
}

const char* const kScreenVariables[] = {
    "CTICKET", "CTRUCK",  "CCOMPANY", "CFARMER", "CFMNAME", "CPRODUCT", "CREMARK1", "CREMARK2", "CREMARK3",
    "CCOMNAME", "CPRONAME", "CDAYIN",  "CDAYOUT", "CTMIN",   "CTMOUT",   "CWIN",     "CWOUT",    "CADJ_W",
    "CPRICE",  "CMOVE",   "CSCALE",  "CADJ_M",  "CNET",    "CQTY",     "CAMOUNT",  "CTOTAL",   "CVAR1",
    "CVAR2",   "CVAR3",   "CMONEY",  "CSTOCK",  "CAVER",   "CAVER2",   "CSAYSTAT", "CSTAT",    "CRECP",
    "CSTEP",   "CPOS",    "CTRK",    "CTRUSLEVEL", "CREMNAME1", "CREMNAME2", "CREMNAME3",
    "CDATE",   "CTIME"};

class Screen : public scale::screens::WeighingScreen {
 public:
  Screen(WeighingContext& c, int kind) : c_(c), rt_(c.screen.rt), kind_(kind), family_(*family(kind)) {}
  void run();
  void weightTaken(int pass) override;

 private:
  bool openTables();
  void weighingSettings();
  void build();
  void buildWeighButtons();
  void buildButtons();
  void PROCDISP();
  void enableFields(int step, bool completed);
  void ENEDIT(bool start);
  void documentEntry(xbase::WorkArea& wdata, bool append);
  void entryButtons(bool saveOn);
  void PROCSAVE();
  void PCANCEL();
  void print();
  bool validate(const FieldPlace& f);
  void refresh(const std::string& variable);
  void balance(const Balance& b);
  void setButton(int number, bool on) { buttons_[static_cast<size_t>(number - 1)]->setEnabled(on); }
  double step() const {
    const Value* s = c_.screen.rt.vars().find("CSTEP");
    return s ? s->asNumber() : 0;
  }
  std::string file(const std::string& name) const {
    const Value* drv = rt_.vars().find("CDRV1");
    const std::string folder = drv && drv->type() == Value::Type::Text ? drv->asText() : std::string(".\\");
    return platform::resolveNoCase(platform::toHostPath(folder + name, c_.screen.paths));
  }

  WeighingContext& c_;
  xbase::Runtime& rt_;
  int kind_;
  const Family& family_;
  ScreenLayout layout_;
  DefaultExpressions defaults_;
  std::unique_ptr<ui::Dialog> dialog_;
  std::map<std::string, ui::EditField*> fields_;
  std::map<std::string, bool> editable_;
  std::vector<std::pair<QLabel*, std::string>> variableLabels_;
  std::array<QPushButton*, 12> buttons_{};
  QPushButton* w1_ = nullptr;
  QPushButton* w2_ = nullptr;
};

bool Screen::openTables() { return openTransactionTables(rt_, c_.screen.access, kind_); }

void Screen::refresh(const std::string& variable) {
  auto it = fields_.find(variable);
  if (it != fields_.end()) it->second->refresh();
  for (auto& [label, name] : variableLabels_) {
    const Value* v = rt_.vars().find(name);
    label->setText(ui::toQt(v && v->type() == Value::Type::Text ? v->asText() : std::string()));
  }
}

bool Screen::validate(const FieldPlace& f) {
  const std::string name = f.variable;
  const Value* current = rt_.vars().find(name);
  const std::string typed = current && current->type() == Value::Type::Text ? current->asText() : std::string();
  auto lookup = [&](int table, const char* variable) {
    ui::ScreenContext inner = c_.screen;
    inner.parent = dialog_->widget();
    return codes::screens::POPCODE(inner, 2, table, typed,
                                   {variable, "WDATA", [this, name] { refresh(name); }});
  };
  // A document names what its codes stand for and shows the merchant's balance at once.
  auto named = [this](const char* alias, const char* variable) {
    xbase::WorkArea* t = rt_.workspace().find(alias);
    rt_.vars().assign(variable, t && !t->eof() ? t->get("NAME") : Value::text(""));
    refresh(variable);
    balance(SHOWSTAT(rt_));
  };
  switch (f.check) {
    case FieldCheck::Merchant:
      if (!lookup(2, "CCOMPANY")) return false;
      if (family_.document()) {
        named("COMPANY", "CCOMNAME");
        return true;
      }
      PROCSAY(rt_, c_.screen.ui, kind_, 0, defaults_, [this](const std::string& v) { refresh(v); });
      refresh("CCOMNAME");
      return true;
    case FieldCheck::Farmer:
      if (!lookup(1, "CFARMER")) return false;
      if (const Value* fm = rt_.vars().find("CFMNAME"); !fm || fm->asText().find_first_not_of(' ') == std::string::npos)
        rt_.vars().assign("CFMNAME", rt_.workspace().find("FARMER")->get("NAME"));
      refresh("CFMNAME");
      return true;
    case FieldCheck::Seller:
      if (!lookup(2, "CFARMER")) return false;
      rt_.vars().assign("CFMNAME", rt_.workspace().find("COMPANY")->get("NAME"));
      refresh("CFMNAME");
      return true;
    case FieldCheck::Product:
      if (!lookup(5, "CPRODUCT")) return false;
      if (family_.document()) {
        named("PRODUCT", "CPRONAME");
        return true;
      }
      PROCSAY(rt_, c_.screen.ui, kind_, 1, defaults_, [this](const std::string& v) { refresh(v); });
      return true;
    case FieldCheck::Calculate:
      PROCSAY(rt_, c_.screen.ui, kind_, f.field, defaults_, [this](const std::string& v) { refresh(v); });
      for (const char* v : {"CNET", "CQTY", "CAMOUNT", "CTOTAL"}) refresh(v);
      return true;
    case FieldCheck::DayLock:
      return current && current->type() == Value::Type::Date ? accounts::DAYLOCK(rt_, c_.screen.ui, current->asDate())
                                                             : true;
    case FieldCheck::Time:
      if (realTime(typed)) return true;
      c_.screen.ui.message(thai("เวลาไม่ถูกต้อง ต้องเป็นชั่วโมง:นาที"), thai("  ส่วนบันทึกข้อมูล"));
      return false;
    case FieldCheck::Amount:
      if (family_.amount != AmountRule::Positive || (current && current->asNumber() > 0)) return true;
      c_.screen.ui.message(thai("จำนวนเงินต้องมากกว่าศูนย์"), thai("  ส่วนบันทึกข้อมูล"));
      return false;
    case FieldCheck::Number: {
      xbase::WorkArea& w = *rt_.workspace().find("WDATA");
      const uint32_t position = static_cast<uint32_t>(rt_.vars().find("CPOS")->asNumber());
      w.goTo(position);
      const bool same = !w.eof() && w.get("TICKET").asText() == typed;
      return same || numberAvailable(rt_, c_.screen.ui, typed, position);
    }
    case FieldCheck::None: return true;
  }
  return true;
}

void Screen::balance(const Balance& b) {
  // The start button's own tip and key, and under them the merchant's booked balance of the day.
  const Button& start = kButtons[4];
  QString tip = withKey(thai(family_.document() ? start.documentTooltip : start.tooltip), start.key);
  if (b.found) tip += "\n" + ui::toQt(b.tooltip);
  buttons_[4]->setToolTip(tip);
  refresh("CSAYSTAT");
}

void Screen::build() {
  layout_ = screenLayout(kind_);
  dialog_ = std::make_unique<ui::Dialog>(c_.screen.parent, layout_.width, layout_.height, thai(family_.caption),
                                         c_.screen.screenFont);
  for (const LabelPlace& l : layout_.labels) {
    const bool variable = !l.text.empty() && l.text[0] == '$';
    QLabel* label = dialog_->label(l.row, l.column, variable ? std::string() : thai(l.text), l.width, 12);
    label->setAlignment(Qt::AlignCenter);
    switch (l.style) {
      case LabelStyle::Header: label->setStyleSheet("color: white; background-color: rgb(0,0,255);"); break;
      case LabelStyle::Pass: label->setStyleSheet("color: black; background-color: rgb(0,255,0);"); break;
      case LabelStyle::Status: label->setStyleSheet("color: white; background-color: rgb(255,0,0);"); break;
      case LabelStyle::Balance:
        label->setStyleSheet("color: rgb(200,0,0);");
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
      case LabelStyle::Separator:
        label->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        label->resize(label->width(), 2);
        break;
      case LabelStyle::Normal: break;
    }
    if (variable) {
      label->setObjectName(QString::fromStdString(l.text.substr(1)));
      variableLabels_.push_back({label, l.text.substr(1)});
    }
  }
  for (const FieldPlace& f : layout_.fields) {
    const std::string name = f.variable;
    ui::EditField& field = dialog_->edit(
        f.row, f.column, f.width, 12, [this, name] { return *rt_.vars().find(name); },
        [this, name](const Value& v) { rt_.vars().assign(name, v); }, f.picture,
        name == "CTRUCK" ? 20 : 0);
    field.widget()->setObjectName(QString::fromStdString(name));
    field.setWhen([this, name] { return editable_[name]; });
    if (f.check != FieldCheck::None) field.setValid([this, f] { return validate(f); });
    fields_[name] = &field;
  }
  if (layout_.weighRow >= 0) buildWeighButtons();
  buildButtons();
  dialog_->setClosingTest([this] { return step() == 0; });
}

void Screen::buildWeighButtons() {
  w1_ = dialog_->button(layout_.weighRow, 195, 22, 22, "W1", [this] {
    dialog_->commitFields();  // what is typed stays when the fields are shown again
    scale::screens::READW1(c_.reading, 1, *this);
    PROCSAY(rt_, c_.screen.ui, kind_, 5, defaults_, [this](const std::string& v) { refresh(v); });
    for (const auto& [name, field] : fields_) field->refresh();
  });
  w1_->setToolTip(withKey(thai("ชั่งรถเข้า"), "F11"));
  dialog_->shortcut(w1_, QKeySequence(Qt::Key_F11));
  w1_->setObjectName("W1");
  w2_ = dialog_->button(layout_.weighRow, 225, 22, 22, "W2", [this] {
    dialog_->commitFields();
    scale::screens::READW1(c_.reading, 2, *this);
    PROCSAY(rt_, c_.screen.ui, kind_, 6, defaults_, [this](const std::string& v) { refresh(v); });
    for (const auto& [name, field] : fields_) field->refresh();
  });
  w2_->setToolTip(withKey(thai("ชั่งรถออก"), "F12"));
  dialog_->shortcut(w2_, QKeySequence(Qt::Key_F12));
  w2_->setObjectName("W2");
}

void Screen::buildButtons() {
  const std::array<std::function<void()>, 12> actions = {
      [this] { PROCMOVE(rt_, 2), PROCDISP(); },
      [this] { PROCMOVE(rt_, 1), PROCDISP(); },
      [this] { PROCMOVE(rt_, 4), PROCDISP(); },
      [this] { PROCMOVE(rt_, 3), PROCDISP(); },
      [this] { ENEDIT(true); },
      [this] {
        xbase::WorkArea* w = rt_.workspace().find("WDATA");
        if (w && !w->eof() && w->deleted()) c_.screen.ui.message(thai("ข้อมูลนี้ถูกสั่งลบ"), "");
        else ENEDIT(false);
      },
      [this] { PDELETE(c_.booking, kind_), PROCDISP(); },
      [this] {
        ui::ScreenContext inner = c_.screen;
        inner.parent = dialog_->widget();
        searchRecords(inner, family_.document() ? 6 : 5);
        PROCDISP();
      },
      [this] { PROCSAVE(); },
      [this] { PCANCEL(); },
      [this] { print(); },
      [this] { dialog_->widget()->close(); },
  };
  for (size_t i = 0; i < kButtons.size(); ++i) {
    const Button& button = kButtons[i];
    QPushButton* b =
        dialog_->button(layout_.buttonRow, 40 + 15 * static_cast<int>(i), 14, 14, "", actions[i], button.role);
    QPixmap picture;
    if (picture.load(QString::fromStdString(
            file(std::string("library\\") + (family_.document() ? button.documentPicture : button.picture)))))
      b->setIcon(QIcon(picture));
    else b->setText(QString::number(i + 1));
    b->setToolTip(withKey(thai(family_.document() ? button.documentTooltip : button.tooltip), button.key));
    // Escape is the dialog's own key for the cancelling buttons.
    if (button.role != Role::Cancel) dialog_->shortcut(b, QKeySequence(QString::fromLatin1(button.key)));
    b->setCursor(Qt::PointingHandCursor);
    b->setObjectName(QString("b%1").arg(i + 1, 2, 10, QChar('0')));
    buttons_[i] = b;
  }
}

void Screen::PROCDISP() {
  xbase::WorkArea& w = *rt_.workspace().find("WDATA");
  rt_.workspace().select(w.number());
  // The start button tells the merchant's booked balance of the day (removed when there is none).
  balance(showRecord(rt_, kind_));
  // The position in the screen's order, of all records (marked ones too).
  rt_.vars().assign("CRECP", Value::text("Rec.:" + std::to_string(w.keyPosition()) + "/" +
                                         std::to_string(w.recCount())));
  for (auto& [name, on] : editable_) on = false;
  for (const auto& [name, field] : fields_) field->refresh();
  refresh("");
  const bool any = w.recCount() > 0 && !w.eof();
  const bool marked = any && w.deleted();
  for (int b : {1, 2, 3, 4, 5, 8, 12}) setButton(b, true);
  setButton(7, any);
  setButton(6, any && !marked);
  setButton(11, any && !marked);
  for (int b : {9, 10}) setButton(b, false);
  if (w1_) w1_->setEnabled(false);
  if (w2_) w2_->setEnabled(false);
  const int level = static_cast<int>(rt_.vars().find("CTRUSLEVEL")->asNumber());
  if (level < 2) for (int b : {5, 6, 7, 11}) setButton(b, false);
  else if (level < 3) for (int b : {5, 6, 7}) setButton(b, false);
  else if (level < 4) for (int b : {6, 7}) setButton(b, false);
  else if (level < 5) setButton(7, false);
}

void Screen::enableFields(int stepNow, bool completed) {
  const bool weights = users::weightEditAllowed(rt_, kind_);
  for (const FieldPlace& f : layout_.fields) {
    bool on = false;
    switch (f.editable) {
      case Editable::Never: break;
      case Editable::Key: on = stepNow == 3; break;
      case Editable::FirstWeight: on = stepNow == 3 && weights; break;
      case Editable::SecondWeight: on = stepNow == 3 && completed && weights; break;
      case Editable::SecondTime: on = stepNow == 3 && completed; break;
      case Editable::Always: on = true; break;
      case Editable::Charges: on = stepNow == 2 || completed; break;
    }
    editable_[f.variable] = on;
  }
  for (const auto& [name, field] : fields_) field->refresh();
}

// The buttons of an entry: Save (when it can be saved yet) and Cancel.
void Screen::entryButtons(bool saveOn) {
  // Exit too: an entry is left by saving or cancelling it (Escape cancels).
  for (int b : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12}) setButton(b, false);
  setButton(9, saveOn);
  setButton(10, true);
}

// A new document (append) or the correction of the shown one.
void Screen::documentEntry(xbase::WorkArea& w, bool append) {
  const uint32_t before = w.eof() ? 0 : w.recNo();
  rt_.vars().assign("CPOS", Value::number(before));
  if (append) w.goTo(0);
  rt_.vars().assign("CSTEP", Value::number(0));
  PROCDISP();
  const int stepNow = append ? 1 : 3;
  rt_.vars().assign("CSTEP", Value::number(stepNow));
  if (append) {
    auto padded = [](const char* text) {
      std::string t = thai(text);
      t.resize(std::max<size_t>(t.size(), 50), ' ');
      return Value::text(t);
    };
    rt_.vars().assign("CTICKET", numberToCome(c_.numbers, family_.descriptor().counterRecord));
    rt_.vars().assign("CDATE", Value::date(accounts::calendarToday(rt_)));
    rt_.vars().assign("CTIME", Value::text(accounts::clockTime(rt_)));
    if (!family_.product()) {
      rt_.vars().assign("CREMARK1", padded(family_.remark1));
      rt_.vars().assign("CREMARK2", padded(family_.remark2));
    }
  }
  enableFields(stepNow, false);
  entryButtons(true);
  fields_[append ? "CCOMPANY" : "CTICKET"]->widget()->setFocus();
}

void Screen::ENEDIT(bool start) {
  xbase::WorkArea& w = *rt_.workspace().find("WDATA");
  rt_.workspace().select(w.number());
  // A booked transaction dated before the lock date is not corrected (a waiting ticket is not
  // booked yet).
  if (!start && !w.eof()) {
    const bool booked = family_.document() || w.get("STAT").asText() == "2";
    if (booked && accounts::lockedRefusal(rt_, c_.screen.ui, w.get(family_.descriptor().dateField).asDate()))
      return;
  }
  if (family_.document()) {
    documentEntry(w, start);
    return;
  }
  const uint32_t before = w.eof() ? 0 : w.recNo();
  int stepNow = 3;
  std::string plate;
  if (start) {
    ui::ScreenContext inner = c_.screen;
    inner.parent = dialog_->widget();
    WeighingContext ask{inner, c_.numbers, c_.booking, c_.reading, c_.configValue};
    const std::optional<std::string> typed = askPlate(ask);
    if (!typed) {
      w.goTo(before);
      return;
    }
    plate = *typed;
    if (const std::optional<uint32_t> waiting = findWaiting(rt_, plate)) {
      stepNow = 2;
      plate = w.get("TRUCK").asText();
      w.goTo(*waiting);
    } else {
      stepNow = 1;
      w.goTo(0);
    }
  }
  rt_.vars().assign("CPOS", Value::number(stepNow == 1 ? before : w.recNo()));
  rt_.vars().assign("CSTEP", Value::number(0));
  PROCDISP();
  rt_.vars().assign("CSTEP", Value::number(stepNow));
  const Value today = Value::date(accounts::calendarToday(rt_));
  const Value hhmm = Value::text(accounts::clockTime(rt_));
  if (stepNow == 1) {
    rt_.vars().assign("CTICKET", numberToCome(c_.numbers, family_.descriptor().counterRecord));
    rt_.vars().assign("CTRUCK", Value::text(plate));
    rt_.vars().assign("CDAYIN", today);
    rt_.vars().assign("CTMIN", hhmm);
    if (family_.price()) rt_.vars().assign("CPRICE", *rt_.vars().find("CVARPRC"));
    w1_->setEnabled(true);
  } else if (stepNow == 2) {
    rt_.vars().assign("CTRUCK", Value::text(plate));
    rt_.vars().assign("CDAYOUT", today);
    rt_.vars().assign("CTMOUT", hhmm);
    w2_->setEnabled(true);
  }
  const bool completed = !w.eof() && w.get("STAT").asText() == "2";
  enableFields(stepNow, completed);
  entryButtons(stepNow == 3);
  fields_[stepNow == 3 ? "CTICKET" : "CCOMPANY"]->widget()->setFocus();
}

void Screen::weightTaken(int pass) {
  refresh(pass == 1 ? "CWIN" : "CWOUT");
  (pass == 1 ? w1_ : w2_)->setEnabled(false);
  setButton(9, true);
  buttons_[8]->setFocus();
}

void Screen::PROCSAVE() {
  if (!dialog_->fieldsAccepted()) return;
  const int stepNow = static_cast<int>(step());
  const uint32_t position = static_cast<uint32_t>(rt_.vars().find("CPOS")->asNumber());
  SaveContext save{rt_, c_.screen.access, c_.screen.ui, c_.numbers, c_.booking};
  const SaveResult saved = family_.document() ? saveDocument(save, kind_, stepNow == 1, position)
                                            : saveTicket(save, kind_, stepNow, position);
  if (saved != SaveResult::Saved) return;
  xbase::WorkArea& w = *rt_.workspace().find("WDATA");
  rt_.vars().assign("CPOS", Value::number(w.recNo()));
  rt_.vars().assign("CSTEP", Value::number(0));
  PROCDISP();
  c_.screen.ui.notice(thai(family_.document() ? "บันทึกเอกสารเลขที่ " : "บันทึกใบชั่งเลขที่ ") + w.get("TICKET").asText() +
                      thai(" เรียบร้อยแล้ว"));
  buttons_[4]->setFocus();  // ready for the next truck or document
  // The print question follows a second weighing, or a new document.
  if (stepNow == (family_.document() ? 1 : 2) &&
      c_.screen.ui.askYesNo(thai(family_.printQuestion), thai(family_.printTitle), true))
    print();
}

void Screen::PCANCEL() {
  if (rt_.findFunction("TSOUND")) rt_.evaluate("TSOUND(11)");
  xbase::WorkArea& w = *rt_.workspace().find("WDATA");
  rt_.workspace().select(w.number());
  w.goTo(static_cast<uint32_t>(rt_.vars().find("CPOS")->asNumber()));
  rt_.vars().assign("CSTEP", Value::number(0));
  PROCDISP();
  buttons_[4]->setFocus();
}

void Screen::print() {
  xbase::WorkArea& w = *rt_.workspace().find("WDATA");
  ui::ScreenContext inner = c_.screen;
  inner.parent = dialog_->widget();
  WeighingContext printing{inner, c_.numbers, c_.booking, c_.reading, c_.configValue};
  PROPRN(printing, ticketForm(kind_, family_.document() || w.eof() ? "1" : w.get("STAT").asText()));
  PROCDISP();
}

void Screen::run() {
  if (!openTables()) {
    rt_.workspace().closeAll();
    return;
  }
  xbase::MemVars& vars = rt_.vars();
  vars.pushFrame();
  for (const char* name : kScreenVariables) vars.declarePrivate(name) = Value::text("");
  vars.assign("CSTEP", Value::number(0));
  vars.assign("CPOS", Value::number(-1));
  for (const char* name : {"CVAR1", "CVAR2", "CVAR3", "CMONEY", "CSTOCK", "CAVER", "CAVER2"})
    vars.assign(name, Value::number(0));
  vars.assign("CSAYSTAT", Value::text(std::string(100, ' ')));
  const Value* trustee = vars.find("CTRUSTEE");
  const std::string t = trustee && trustee->type() == Value::Type::Text ? trustee->asText() : std::string();
  vars.assign("CTRUSLEVEL", Value::number(users::permissionLevel(t, kind_)));  // the kind's digit
  if (!family_.document()) weighingSettings();
  // The fields take the types of the record's fields (an edit field keeps the type it is made with).
  showRecord(rt_, kind_);
  build();
  PROCDISP();
  dialog_->onShown([this] {
    if (rt_.findFunction("TSOUND")) rt_.evaluate("TSOUND(" + std::to_string(family_.cue) + ")");
  });
  dialog_->exec();
  dialog_.reset();
  rt_.workspace().closeAll();
  rt_.workspace().select(1);
  vars.popFrame();
}

// The remark captions ("Name") and the default expressions ("Variable") of a weighing kind.
void Screen::weighingSettings() {
  xbase::MemVars& vars = rt_.vars();
  const char* remarkDefaults[3] = {"หมายเหตุ", "", ""};
  if (family_.price()) remarkDefaults[0] = "ความชื้น", remarkDefaults[1] = "สิ่งเจือปน", remarkDefaults[2] = "หมายเหตุ";
  const std::string n = std::to_string(kind_);
  for (int i = 1; i <= 3; ++i) {
    const std::string key = "Remark" + n + std::to_string(i);
    std::string caption = c_.configValue ? c_.configValue("Name", key) : std::string();
    if (caption.empty()) caption = thai(remarkDefaults[i - 1]);
    vars.assign("CREMNAME" + std::to_string(i), Value::text(caption));
  }
  if (c_.configValue) {
    for (const std::string& key : {"Var" + n + "1", "Var" + n + "2", "Var" + n + "3", "Remark" + n + "1",
                                   "Remark" + n + "2", "Remark" + n + "3", "Price" + n, "Move" + n, "Scale" + n,
                                   "Adj_W" + n, "Adj_M" + n}) {
      const std::string e = c_.configValue("Variable", key);
      if (!e.empty()) defaults_[key] = e;
    }
  }
}

}  // namespace

void transactionScreen(WeighingContext& c, int kind) {
  if (!family(kind)) return;
  xbase::CallScope entered(c.screen.rt.calls(), "transaction_screen", screenRoutine(kind));
  Screen screen(c, kind);
  screen.run();
}

}  // namespace weighing::screens
