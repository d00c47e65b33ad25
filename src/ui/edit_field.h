// An edit field bound to a variable: it shows the getter's value (text, number or date) through
// a picture, lets the operator type only what the picture takes (upper-casing for "!" and "@!"),
// hands the edited value to the setter when it is left, and runs VALID as an operator expects:
// - leaving it for another input control runs VALID once; false gives the focus back;
// - leaving it for a button that abandons the entry (cancel, exit, navigation) runs nothing;
//   for another button Tab runs VALID at once, a mouse press leaves it to the button's click
//   (ui::Dialog::button runs VALID, then its action only when VALID accepts);
// - a field that cannot be edited (WHEN false, read-only, disabled) takes no focus and its VALID
//   never runs.
// Password mode shows no characters.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <functional>
#include <string>

#include "xbase/value.h"

class QWidget;

namespace ui {

// The property of a button that says whether leaving a field for it checks the field (absent:
// it does); ui::Dialog::button sets it from the button's role.
inline constexpr const char* kChecksFieldLeft = "yardscaleChecksFieldLeft";

class EditField {
 public:
  using Getter = std::function<xbase::Value()>;
  using Setter = std::function<void(const xbase::Value&)>;

  // width: characters a text may have (0: the template's length, else the current value's).
  EditField(QWidget* parent, const QRect& geometry, Getter get, Setter set, std::string picture = {}, int width = 0);
  ~EditField();
  EditField(const EditField&) = delete;
  EditField& operator=(const EditField&) = delete;

  void setValid(std::function<bool()> valid) { valid_ = std::move(valid); }
  void setWhen(std::function<bool()> when);
  void setPassword(bool on);
  // Shows the getter's value again; re-asks WHEN.
  void refresh();
  // Hands the shown text to the setter (as leaving the field does, without VALID).
  void commit();
  // Runs VALID as leaving the field does; true when there is none. The outcome is kept:
  // a dialog is not accepted while one of its fields was last found invalid.
  bool validate();
  bool invalid() const { return invalid_; }
  // Gives the focus back after a refused VALID; the control the operator had moved to is left
  // unchecked.
  void takeFocusBack();
  // Typed into since VALID last ran.
  bool changed() const { return changed_; }
  // Can take the focus and be typed into.
  bool editable() const;
  // Left for a button since VALID last ran: the button's role says whether it runs now.
  bool leftForButton() const { return leftForButton_; }
  void forgetLeave() { leftForButton_ = false; }
  QLineEdit* widget() { return edit_; }

 private:
  class Filter;
  std::string shownText() const;

  QLineEdit* edit_;
  Getter get_;
  Setter set_;
  std::string picture_;
  std::function<bool()> valid_;
  std::function<bool()> when_;
  Filter* filter_;
  QPointer<QLineEdit> guard_;  // null once the widget is gone
  xbase::Value::Type type_;
  bool invalid_ = false;
  bool changed_ = false;
  bool refreshing_ = false;
  bool validating_ = false;
  bool leftForButton_ = false;
};

}  // namespace ui
