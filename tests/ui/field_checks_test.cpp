// Field checks as an operator meets them, driven by real mouse clicks and key presses: a field
// that cannot be edited is passed over, VALID runs once per leave for another input or for an
// accepting button, never for one that abandons the entry, and a refusal keeps the click's action
// from running.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/support.h"

namespace {

using xbase::Value;

// A dialog of a read-only field R, then fields A (its VALID accepts when told) and B, and the
// buttons of each role.
struct Bench {
  ui::Dialog dialog{nullptr, 400, 220, "checks"};
  Value r = Value::text("fixed"), a = Value::text("     "), b = Value::text("     ");
  bool acceptA = true;
  int validA = 0, validB = 0, validR = 0;
  std::vector<std::string> actions;
  ui::EditField* fieldR;
  ui::EditField* fieldA;
  ui::EditField* fieldB;
  QPushButton* act;
  QPushButton* leave;
  QPushButton* cancel;
  QPushButton* ok = nullptr;

  explicit Bench(bool withDefault = false) {
    auto field = [this](int row, Value& v, int& count, std::function<bool()> verdict) {
      ui::EditField& f = dialog.edit(row, 10, 80, 12, [&v] { return v; }, [&v](const Value& n) { v = n; });
      f.setValid([&count, verdict] {
        ++count;
        return verdict();
      });
      return &f;
    };
    fieldR = field(10, r, validR, [] { return true; });
    fieldR->setWhen([] { return false; });
    fieldA = field(30, a, validA, [this] { return acceptA; });
    fieldB = field(50, b, validB, [] { return true; });
    auto button = [this](int column, const char* name, ui::ButtonRole role) {
      return dialog.button(80, column, 35, 14, name, [this, name] { actions.push_back(name); }, role);
    };
    act = button(10, "act", ui::ButtonRole::Action);
    leave = button(50, "leave", ui::ButtonRole::Abandon);
    cancel = button(90, "cancel", ui::ButtonRole::Cancel);
    if (withDefault) ok = button(130, "ok", ui::ButtonRole::Default);
  }

  // Runs the operator's steps in the shown dialog, then closes it.
  void operate(const std::function<void()>& steps) {
    uitest::whenModal([&](QWidget* w) {
      steps();
      QApplication::processEvents();  // a refused field takes the focus back after its check
      w->close();
    });
    dialog.exec();
  }
};

QWidget* focus() { return QApplication::focusWidget(); }
void type(const char* text) { QTest::keyClicks(focus(), text); }
void press(Qt::Key key) {
  QTest::keyClick(focus(), key);
  QApplication::processEvents();
}

TEST(FieldChecks, FocusStartsInTheFirstEditableFieldAndNeverEntersAReadOnlyOne) {
  Bench t;
  QWidget* first = nullptr;
  QWidget* afterClickOnR = nullptr;
  QWidget* afterShiftTab = nullptr;
  t.operate([&] {
    first = focus();
    QTest::mouseClick(t.fieldR->widget(), Qt::LeftButton);
    afterClickOnR = focus();
    QTest::keyClick(focus(), Qt::Key_Backtab);  // backwards from A: over R, round to the buttons
    afterShiftTab = focus();
  });
  EXPECT_EQ(first, t.fieldA->widget());
  EXPECT_EQ(afterClickOnR, t.fieldA->widget());
  EXPECT_NE(afterShiftTab, t.fieldR->widget());
  EXPECT_EQ(t.validR, 0);
  EXPECT_EQ(t.validA, 0);  // leaving for a button checks nothing by itself
}

// What the operator does after typing into A, and what follows.
TEST(FieldChecks, VALIDRunsOncePerLeaveAndOnlyForWhatAccepts) {
  struct Case {
    const char* name;
    bool acceptA;
    std::function<void(Bench&)> leave;
    int validA, validB;
    std::vector<std::string> actions;
    bool inAAfter;  // the focus back in A, or never out of it
  };
  auto click = [](QPushButton* Bench::*button) {
    return [button](Bench& t) { QTest::mouseClick(t.*button, Qt::LeftButton); };
  };
  auto key = [](Qt::Key k) { return [k](Bench&) { press(k); }; };
  const std::vector<Case> cases = {
      {"Tab, accepted", true, key(Qt::Key_Tab), 1, 0, {}, false},
      {"Tab, refused: back in A, B unchecked", false, key(Qt::Key_Tab), 1, 0, {}, true},
      {"click into B, refused", false, [](Bench& t) { QTest::mouseClick(t.fieldB->widget(), Qt::LeftButton); }, 1,
       0, {}, true},
      {"accepting button, accepted: the click is not lost", true, click(&Bench::act), 1, 0, {"act"}, false},
      {"accepting button, refused: no action", false, click(&Bench::act), 1, 0, {}, true},
      {"abandoning button: no check", false, click(&Bench::leave), 0, 0, {"leave"}, false},
      {"cancel button: no check", false, click(&Bench::cancel), 0, 0, {"cancel"}, false},
      {"Escape runs cancel unchecked", false, key(Qt::Key_Escape), 0, 0, {"cancel"}, true},
      {"Enter moves on as Tab does", true, key(Qt::Key_Return), 1, 0, {}, false},
      {"Enter refused stays", false, key(Qt::Key_Return), 1, 0, {}, true},
  };
  for (const Case& c : cases) {
    Bench t;
    t.acceptA = c.acceptA;
    bool inA = false;
    t.operate([&] {
      QTest::mouseClick(t.fieldA->widget(), Qt::LeftButton);
      type("X1");
      c.leave(t);
      QApplication::processEvents();
      inA = focus() == t.fieldA->widget();
    });
    EXPECT_EQ(t.validA, c.validA) << c.name;
    EXPECT_EQ(t.validB, c.validB) << c.name;
    EXPECT_EQ(t.actions, c.actions) << c.name;
    EXPECT_EQ(inA, c.inAAfter) << c.name;
    // What was typed reached the variable when the field was left (Escape does not leave it).
    const bool escape = std::string(c.name).rfind("Escape", 0) == 0;
    EXPECT_EQ(t.a.asText().substr(0, 2), escape ? "  " : "X1") << c.name;
  }
}

// Tab onto an accepting button leaves the field as for any control: checked once, and not again
// when the button is pressed; Tab onto a cancelling button checks nothing.
TEST(FieldChecks, TabOntoAButtonChecksTheFieldOnce) {
  Bench t;
  t.operate([&] {
    QTest::mouseClick(t.fieldB->widget(), Qt::LeftButton);
    type("Y");
    press(Qt::Key_Tab);  // onto the first button
    ASSERT_EQ(focus(), t.act);
    press(Qt::Key_Space);
    press(Qt::Key_Space);
  });
  EXPECT_EQ(t.validB, 1);
  EXPECT_EQ(t.actions, (std::vector<std::string>{"act", "act"}));

  Bench u;
  u.acceptA = false;
  u.operate([&] {
    QTest::mouseClick(u.fieldA->widget(), Qt::LeftButton);
    press(Qt::Key_Backtab);  // round to the last button: cancel
    EXPECT_EQ(focus(), u.cancel);
  });
  EXPECT_EQ(u.validA, 0);
}

// Enter moves on from a field with another editable field after it (checking it as Tab does), and
// from the last field runs the default button.
TEST(FieldChecks, EnterMovesOnThenRunsTheDefaultButton) {
  for (bool accept : {true, false}) {
    Bench t(true);
    t.acceptA = accept;
    std::string afterFirstEnter;
    t.operate([&] {
      QTest::mouseClick(t.fieldA->widget(), Qt::LeftButton);
      press(Qt::Key_Return);
      afterFirstEnter = focus() == t.fieldB->widget() ? "B" : focus() == t.fieldA->widget() ? "A" : "?";
      press(Qt::Key_Return);
    });
    EXPECT_EQ(afterFirstEnter, accept ? "B" : "A");
    EXPECT_EQ(t.validA, accept ? 1 : 2);  // refused, the second Enter leaves A again
    EXPECT_EQ(t.actions, accept ? std::vector<std::string>{"ok"} : std::vector<std::string>{});
  }
}

// Without a cancelling button Escape closes the dialog, under its closing test.
TEST(FieldChecks, EscapeWithoutACancelButtonRejectsUnderTheClosingTest) {
  for (bool allowed : {true, false}) {
    ui::Dialog dialog(nullptr, 200, 100, "esc");
    Value v = Value::text("  ");
    dialog.edit(10, 10, 40, 12, [&] { return v; }, [&](const Value& n) { v = n; });
    dialog.setClosingTest([&] { return allowed; });
    bool stillOpen = false;
    uitest::whenModal([&](QWidget* w) {
      press(Qt::Key_Escape);
      stillOpen = w->isVisible();
      dialog.setClosingTest({});
      w->close();
    });
    dialog.exec();
    EXPECT_EQ(stillOpen, !allowed);
  }
}

}  // namespace

namespace {

// A refused amount: the focus comes back with the shown value selected, so the amount typed next
// replaces it; a number left is shown again through its picture.
TEST(FieldChecks, ARefusedAmountIsTypedOverAndShownThroughItsPicture) {
  ui::Dialog dialog(nullptr, 300, 120, "amount");
  Value amount = Value::number(0, 12, 2), other = Value::text("   ");
  ui::EditField& money = dialog.edit(10, 10, 80, 12, [&] { return amount; }, [&](const Value& v) { amount = v; },
                                     "999,999,999.99");
  money.setValid([&] { return amount.asNumber() > 0; });
  dialog.edit(30, 10, 80, 12, [&] { return other; }, [&](const Value& v) { other = v; });
  QString shown;
  uitest::whenModal([&](QWidget* w) {
    QTest::mouseClick(money.widget(), Qt::LeftButton);
    press(Qt::Key_Tab);  // 0.00 refused: back, selected
    QTest::keyClicks(focus(), "5000");
    press(Qt::Key_Tab);
    shown = money.widget()->text().trimmed();
    w->close();
  });
  dialog.exec();
  EXPECT_EQ(amount.asNumber(), 5000);
  EXPECT_EQ(shown, "5,000.00");
}

}  // namespace
