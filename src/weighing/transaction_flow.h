// The operator's workflow on a transaction screen of kind 1..9, without a window: what is shown
// of the current record of WDATA and which buttons and fields the operator may use (from the
// table, the record and the permission digit of the kind), moving and searching, the deletion
// mark, the steps of an entry (a first weighing, a second weighing, a correction; a new document,
// a document's correction) with their defaults, the weights taken, the save with its print
// question, and cancel. The screen draws the layout, forwards the operator's actions here and
// shows what it is told through TransactionView; the transaction tables are open (WDATA among
// them) for as long as the flow lives.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "users/permissions.h"
#include "weighing/calculation.h"
#include "weighing/family.h"
#include "weighing/screen_layout.h"
#include "weighing/screen_variables.h"
#include "weighing/ticket_save.h"

namespace weighing {

// The twelve picture buttons of a transaction screen, 01 .. 12.
enum class Action { Previous, Next, First, Last, Start, Edit, Delete, Search, Save, Cancel, Print, Exit };
constexpr size_t kActions = 12;

// What the operator may use: the picture buttons, the weighing buttons W1 and W2, and the entry
// fields by variable.
struct ScreenState {
  std::array<bool, kActions> buttons{};
  bool weighIn = false;
  bool weighOut = false;
  std::map<std::string, bool> editable;

  bool on(Action a) const { return buttons[static_cast<size_t>(a)]; }
};

// What the workflow asks of its screen. Only the screen opens windows.
class TransactionView {
 public:
  virtual ~TransactionView() = default;
  // Takes the fields that may be edited, redraws every field and variable label from the screen
  // variables, then enables the buttons.
  virtual void show(const ScreenState& state) = 0;
  // Redraws the field of the variable, when there is one, and every variable label.
  virtual void refresh(const std::string& variable) = 0;
  // Redraws every field from the screen variables.
  virtual void refreshFields() = 0;
  // The merchant's booked balance of the day, shown under the start button's tooltip.
  virtual void showBalance(const Balance& balance) = 0;
  virtual void focusField(const std::string& variable) = 0;
  virtual void focusButton(Action action) = 0;
  // The plate of the truck at the scale; nothing when the operator cancelled.
  virtual std::optional<std::string> askPlate() = 0;
  // The code browser of table 1 (farmers), 2 (merchants) or 5 (products) for the code typed into
  // `variable`, which takes the code chosen; false when none is. The field of `field` is redrawn as
  // the browser changes it.
  virtual bool lookupCode(int table, const char* variable, const std::string& typed, const std::string& field) = 0;
  // The search dialog of the records (PROCMOVE mode 5 tickets, 6 documents); it leaves WDATA
  // on the record found.
  virtual void searchRecords(int mode) = 0;
  virtual void printForm(const std::string& form) = 0;
};

struct FlowContext {
  SaveContext save;  // runtime, table access, operator, running numbers, booking
  // A key of the configuration file ("Name", "Remark11"), read when the flow begins; empty when
  // absent.
  std::function<std::string(const std::string& section, const std::string& key)> configValue;
};

class TransactionFlow {
 public:
  // Declares the screen variables, reads the remark captions and default expressions of a
  // weighing kind and takes the operator's permission digit (CTRUSTEE at the kind's position).
  TransactionFlow(FlowContext& c, const Family& family, TransactionView& view);

  const ScreenLayout& layout() const { return layout_; }
  const ScreenState& state() const { return state_; }
  const ScreenVariables& variables() const { return vars_; }
  const DefaultExpressions& defaults() const { return defaults_; }
  int step() const { return static_cast<int>(vars_.step.asNumber()); }
  // The dialog may be closed in browse only.
  bool mayClose() const { return step() == 0; }

  // The current record into the screen variables, without showing it: the fields take the types
  // of the record's fields.
  void load();
  // PROCDISP: the current record shown in browse, with its position, status and the buttons
  // the table, the record and the permission allow.
  void display();
  // The opening's sound cue.
  void opened();

  // The screen variable of a field of the layout, bound when the flow began.
  xbase::Value& field(const std::string& variable) { return *fieldSlots_.at(variable); }
  // The check of a field the operator leaves: the code lookups with the names and defaults they
  // bring, the recalculation of a figure, the lock date, a real time of day, the amount rule of
  // a document, an edited document number. False keeps the operator in the field (told why).
  bool fieldLeft(const FieldPlace& f);

  // The operator's buttons.
  void act(Action action);
  // A weight read by W1 (pass 1) or W2 (pass 2) and stored in CWIN or CWOUT: no second reading,
  // and the entry may now be saved.
  void weightTaken(int pass);
  // After the reading dialog of pass 1 or 2 closed: the defaults of the weighed field.
  void weighed(int pass);

 private:
  void move(int mode);
  void edit();
  void ENEDIT(bool start);
  void documentEntry(xbase::WorkArea& wdata, bool append);
  void enableFields(int step, bool completed);
  void entryButtons(bool saveOn);
  void PROCSAVE();
  void PCANCEL();
  void print();
  void weighingSettings();
  void set(Action a, bool on) { state_.buttons[static_cast<size_t>(a)] = on; }
  xbase::WorkArea& wdata();
  void redisplay(const std::string& variable) { view_.refresh(variable); }
  void named(const char* codeTable, xbase::Value& name, const char* variable);

  FlowContext& c_;
  xbase::Runtime& rt_;
  const Family& family_;
  TransactionView& view_;
  ScreenLayout layout_;
  ScreenVariables vars_;
  DefaultExpressions defaults_;
  std::map<std::string, xbase::Value*> fieldSlots_;
  users::RecordRights rights_;
  ScreenState state_;
};

}  // namespace weighing
