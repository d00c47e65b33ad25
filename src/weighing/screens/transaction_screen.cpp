/*
 * Runs one kind's transaction screen: a modal dialog built from the layout that TransactionFlow
 * supplies, with Screen acting as the flow's view and as the scale's weighing screen. run opens
 * the kind's tables, creates the flow, loads it, builds the controls, displays the record, and
 * calls opened once the dialog is shown. Fields read and write the flow's variables by name and
 * are editable as the last ScreenState says; buttons map index for index to Action. Dialogs the
 * flow asks for open over this screen through inner. After exec, the dialog, the tables and the
 * flow are dropped in that order.
 */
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

#include "codes/screens/code_browser.h"
#include "common/thai_text.h"
#include "platform/file.h"
#include "ui/dialog.h"
#include "ui/dialog_geometry.h"
#include "ui/qt_text.h"
#include "weighing/family.h"
#include "weighing/screens/ticket_printer.h"
#include "weighing/screens/record_search.h"
#include "weighing/screens/truck_dialog.h"
#include "weighing/transaction_flow.h"
#include "weighing/transaction_tables.h"

namespace weighing::screens {

using common::thai;
using xbase::Value;

namespace {

// One picture button, with its own picture and tooltip for weighing and for document screens.
struct Button {
  const char* picture;
  const char* tooltip;          // of a weighing screen
  const char* documentPicture;  // of a document screen
  const char* documentTooltip;
  const char* key;              // its keyboard shortcut, named in the tooltip
  ui::ButtonRole role;          // navigation, exit and cancel leave an entry unchecked
};
using Role = ui::ButtonRole;

// The twelve picture buttons, 01 .. 12, in the order of weighing::Action. Escape runs cancel
// during an entry, exit otherwise.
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
  // Appends the key in brackets; "F10" gives "... (F10)".
  return ui::toQt(tooltip) + QString(" (%1)").arg(QString::fromLatin1(key));
}

// Implements both the view that TransactionFlow drives and the weighing screen that READW1 reports
// into; it owns the flow and the dialog.
class Screen : public scale::screens::WeighingScreen, public TransactionView {
 public:
  // The flow's context is assembled from the screen's runtime, access, ui, numbers and booking,
  // plus configValue.
  Screen(WeighingContext& c, const Family& family)
      : c_(c),
        rt_(c.screen.rt),
        kind_(family.kind),
        family_(family),
        flowContext_{{rt_, c.screen.access, c.screen.ui, c.numbers, c.booking}, c.configValue} {}
  void run();
  // A weight reported by the scale goes straight to the flow.
  void weightTaken(int pass) override { flow_->weightTaken(pass); }

  void show(const ScreenState& state) override;
  void refresh(const std::string& variable) override;
  void refreshFields() override {
    for (const auto& [name, field] : fields_) field->refresh();
  }
  void showBalance(const Balance& b) override;
  // std::map::at throws for a variable that has no field on this layout.
  void focusField(const std::string& variable) override { fields_.at(variable)->widget()->setFocus(); }
  // buttons_ is indexed in Action order, matching kButtons.
  void focusButton(Action action) override { buttons_[static_cast<size_t>(action)]->setFocus(); }
  std::optional<std::string> askPlate() override;
  bool lookupCode(int table, const char* variable, const std::string& typed, const std::string& field) override;
  void searchRecords(int mode) override;
  void printForm(const std::string& form) override;

 private:
  void build();
  void buildWeighButtons();
  void weigh(int pass);
  void buildButtons();
  void act(Action action);
  // The context of a dialog opened over this screen.
  ui::ScreenContext inner() const {
    // Dialogs the flow opens are parented on this screen's dialog instead of the caller's parent.
    ui::ScreenContext context = c_.screen;
    context.parent = dialog_->widget();
    return context;
  }
  std::string file(const std::string& name) const {
    const Value* drv = rt_.vars().find("CDRV1");
    // Pictures are looked up under CDRV1, or ".\\" when CDRV1 is not text, then resolved to a host
    // path by resolveNoCase.
    const std::string folder = drv && drv->type() == Value::Type::Text ? drv->asText() : std::string(".\\");
    return platform::resolveNoCase(platform::toHostPath(folder + name, c_.screen.paths));
  }

  WeighingContext& c_;
  xbase::Runtime& rt_;
  int kind_;
  const Family& family_;
  FlowContext flowContext_;
  // Created in run after the tables open; the fields' lambdas call it, so it must outlive dialog_.
  std::unique_ptr<TransactionFlow> flow_;
  std::unique_ptr<ui::Dialog> dialog_;
  // Filled by build from dialog_->edit, keyed by variable name.
  std::map<std::string, ui::EditField*> fields_;
  // Read through operator[] in each field's setWhen, so a name absent from the last ScreenState
  // counts as not editable.
  std::map<std::string, bool> editable_;
  // Each label paired with the variable its "$" text names, refreshed on every refresh call.
  std::vector<std::pair<QLabel*, std::string>> variableLabels_;
  std::array<QPushButton*, 12> buttons_{};
  // Both stay null on document screens, where weighRow is -1; show checks them.
  QPushButton* w1_ = nullptr;
  QPushButton* w2_ = nullptr;
};

void Screen::show(const ScreenState& state) {
  editable_ = state.editable;
  refreshFields();
  // An empty name matches no field but still refreshes every variable label.
  refresh("");
  // state.buttons follows the same Action order as buttons_.
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setEnabled(state.buttons[i]);
  if (w1_) w1_->setEnabled(state.weighIn);
  if (w2_) w2_->setEnabled(state.weighOut);
}

void Screen::refresh(const std::string& variable) {
  auto it = fields_.find(variable);
  if (it != fields_.end()) it->second->refresh();
  for (auto& [label, name] : variableLabels_) {
    const Value* v = rt_.vars().find(name);
    // A missing or non-text variable shows as an empty label.
    label->setText(ui::toQt(v && v->type() == Value::Type::Text ? v->asText() : std::string()));
  }
}

std::optional<std::string> Screen::askPlate() {
  ui::ScreenContext context = inner();
  // A WeighingContext for the plate dialog: the inner screen context plus this screen's numbers,
  // booking, reading and configValue.
  WeighingContext ask{context, c_.numbers, c_.booking, c_.reading, c_.configValue};
  return weighing::screens::askPlate(ask);
}

void Screen::searchRecords(int mode) {
  ui::ScreenContext context = inner();
  weighing::screens::searchRecords(context, mode);
}

void Screen::printForm(const std::string& form) {
  ui::ScreenContext context = inner();
  WeighingContext printing{context, c_.numbers, c_.booking, c_.reading, c_.configValue};
  PROPRN(printing, form);
}

bool Screen::lookupCode(int table, const char* variable, const std::string& typed, const std::string& field) {
  ui::ScreenContext context = inner();
  // Opens the code picker for the table over this screen with the typed text, targeting the
  // variable in WDATA; after a pick it refreshes the given field.
  return codes::screens::POPCODE(context, 2, table, typed, {variable, "WDATA", [this, field] { refresh(field); }});
}

void Screen::showBalance(const Balance& b) {
  // The start button's own tip and key, and under them the merchant's booked balance of the day.
  const Button& start = kButtons[4];
  QString tip = withKey(thai(family_.document() ? start.documentTooltip : start.tooltip), start.key);
  // The day's booked balance is shown on a new line, only when the flow found one.
  if (b.found) tip += "\n" + ui::toQt(b.tooltip);
  buttons_[4]->setToolTip(tip);
  refresh("CSAYSTAT");
}

void Screen::build() {
  // A reference to the flow's layout; the flow already exists when build runs.
  const ScreenLayout& layout_ = flow_->layout();
  dialog_ = std::make_unique<ui::Dialog>(c_.screen.parent, layout_.width, layout_.height, thai(family_.caption),
                                         c_.screen.screenFont);
  for (const LabelPlace& l : layout_.labels) {
    // A "$" label starts empty; its object name and entry in variableLabels_ use the variable name
    // without the '$'.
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
        // A separator is redrawn as a 2-pixel sunken line at the label's width.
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
    // Getter and setter both go through flow_->field(name), so the edit shows and changes the
    // flow's variable itself; only CTRUCK has a length limit, of 20.
    ui::EditField& field = dialog_->edit(
        f.row, f.column, f.width, 12, [this, name] { return flow_->field(name); },
        [this, name](const Value& v) { flow_->field(name) = v; }, f.picture,
        name == "CTRUCK" ? 20 : 0);
    field.widget()->setObjectName(QString::fromStdString(name));
    // Alignment is decided once here, from the value's type at build time.
    if (weighing::shownCentred(f, flow_->field(name))) field.widget()->setAlignment(Qt::AlignCenter);
    field.setWhen([this, name] { return editable_[name]; });
    // f is captured by value, so the check receives its place, including the PROCSAY field number.
    if (f.check != FieldCheck::None) field.setValid([this, f] { return flow_->fieldLeft(f); });
    fields_[name] = &field;
  }
  // Weigh buttons exist only when the layout has a weigh row, which rules out documents.
  if (layout_.weighRow >= 0) buildWeighButtons();
  buildButtons();
  // Closing, whether by Exit or by Escape, succeeds only when the flow allows it.
  dialog_->setClosingTest([this] { return flow_->mayClose(); });
}

void Screen::buildWeighButtons() {
  const int row = flow_->layout().weighRow;
  // W1 and W2 sit at columns 195 and 225 on the weigh row, 22 pixels square, with F11 and F12 as
  // their keys.
  w1_ = dialog_->button(row, 195, 22, 22, "W1", [this] { weigh(1); });
  w1_->setToolTip(withKey(thai("ชั่งรถเข้า"), "F11"));
  dialog_->shortcut(w1_, QKeySequence(Qt::Key_F11));
  w1_->setObjectName("W1");
  w2_ = dialog_->button(row, 225, 22, 22, "W2", [this] { weigh(2); });
  w2_->setToolTip(withKey(thai("ชั่งรถออก"), "F12"));
  dialog_->shortcut(w2_, QKeySequence(Qt::Key_F12));
  w2_->setObjectName("W2");
}

void Screen::weigh(int pass) {
  dialog_->commitFields();  // what is typed stays when the fields are shown again
  // Reads the scale for this pass with this screen as the receiver, then tells the flow the pass
  // was weighed.
  scale::screens::READW1(c_.reading, pass, *this);
  flow_->weighed(pass);
}

void Screen::act(Action action) {
  // Exit only closes the dialog, and the closing test then asks the flow. Save reaches the flow
  // only when every field passes its check; every other action goes straight through.
  if (action == Action::Exit) dialog_->widget()->close();
  else if (action != Action::Save || dialog_->fieldsAccepted()) flow_->act(action);
}

void Screen::buildButtons() {
  for (size_t i = 0; i < kButtons.size(); ++i) {
    const Button& button = kButtons[i];
    const Action action = static_cast<Action>(i);
    // Button i sits at column 40 + 15·i on the button row; for example, save (i = 8) sits at 160.
    QPushButton* b = dialog_->button(flow_->layout().buttonRow, 40 + 15 * static_cast<int>(i), 14, 14, "",
                                     [this, action] { act(action); }, button.role);
    QPixmap picture;
    // When the picture fails to load, the button shows its number instead, 1 to 12.
    if (picture.load(QString::fromStdString(
            file(std::string("library\\") + (family_.document() ? button.documentPicture : button.picture)))))
      b->setIcon(QIcon(picture));
    else b->setText(QString::number(i + 1));
    b->setToolTip(withKey(thai(family_.document() ? button.documentTooltip : button.tooltip), button.key));
    // Escape is the dialog's own key for the cancelling buttons.
    if (button.role != Role::Cancel) dialog_->shortcut(b, QKeySequence(QString::fromLatin1(button.key)));
    b->setCursor(Qt::PointingHandCursor);
    // Object names b01 to b12, zero-padded to two digits.
    b->setObjectName(QString("b%1").arg(i + 1, 2, 10, QChar('0')));
    buttons_[i] = b;
  }
}

void Screen::run() {
  // If the tables fail to open, whatever did open is closed and no screen appears.
  if (!openTransactionTables(rt_, c_.screen.access, kind_)) {
    rt_.workspace().closeAll();
    return;
  }
  flow_ = std::make_unique<TransactionFlow>(flowContext_, family_, *this);
  // The flow loads before build, which reads its layout and its field values.
  flow_->load();
  build();
  flow_->display();
  // opened runs once the dialog is visible, after display has filled the fields.
  dialog_->onShown([this] { flow_->opened(); });
  dialog_->exec();
  // The dialog goes first because its fields call flow_, then the tables close, area 1 is
  // selected, and finally the flow is dropped.
  dialog_.reset();
  rt_.workspace().closeAll();
  rt_.workspace().select(1);
  flow_.reset();
}

}  // namespace

void transactionScreen(WeighingContext& c, int kind) {
  // A kind without a family opens nothing and registers no call.
  if (!family(kind)) return;
  // Registers the call under the kind's routine name for the screen's whole run.
  xbase::CallScope entered(c.screen.rt.calls(), "transaction_screen", screenRoutine(kind));
  Screen screen(c, *family(kind));
  screen.run();
}

}  // namespace weighing::screens
