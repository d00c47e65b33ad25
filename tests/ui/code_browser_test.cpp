#include "codes/screens/code_browser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/program_functions.h"
#include "storage/catalogue.h"
#include "support/yard_fixture.h"
#include "ui/browse.h"
#include "ui/support.h"
#include "users/passwords.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;
using codes::screens::LookupTarget;
using codes::screens::POPCODE;

struct Code {
  const char* code;
  const char* name;  // UTF-8
  bool marked = false;
};

void pressEnter(QWidget* w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

class CodeBrowserTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  CodeBrowserTest() {
    common::registerProgramFunctions(rt, services);
    rt.vars().find("CTRUSTEE")->operator=(Value::text(std::string(30, '6')));
  }
  void makeTable(const char* name, std::vector<Code> codes) {
    const std::string file = dir.file(std::string(name) + ".dbf");
    DbfTable::create(file, storage::findTable(name)->fields);
    WorkArea& a = ws.area(200);
    a.use(file, OpenMode::Exclusive);
    for (const Code& c : codes) {
      a.append();
      a.put("CODE", Value::text(c.code));
      a.put("NAME", Value::text(utf8ToCp874(c.name)));
      if (c.marked) a.setDeleted(true);
    }
    a.close();
  }
  void farmers() {
    makeTable("FARMER", {{"F01", "SMITH"}, {"A01", "สมชาย ใจดี"}, {"F02", "JONES"}, {"F03", "BLACKSMITH"},
                         {"B01", "Brown"}, {"C01", "Cancelled", true}, {"G01", "SMALL"}});
  }
  static QString currentCode(QWidget* w) {
    auto* view = w->findChild<QTableView*>("browse");
    const QModelIndex at = view->currentIndex();
    return at.isValid() ? view->model()->index(at.row(), 0).data().toString().trimmed() : QString();
  }
  std::string said(size_t i) { return cp874ToUtf8(ui.said.at(i).text); }
  bool lookup(int table, const std::string& value, std::function<void(QWidget*)> act = {}) {
    rt.vars().declarePublic("cFarmer") = Value::text(value);
    bool opened = false;
    uitest::whenModal([&opened, act](QWidget* w) {
      opened = true;
      if (act) act(w);
      if (w->isVisible()) w->close();
    });
    const bool result = POPCODE(context, 2, table, value, LookupTarget{"cFarmer", "", {}});
    dialogOpened = opened;
    return result;
  }
  std::string variable() { return rt.vars().find("cFarmer")->asText(); }

  testsupport::RecordingSound sound;
  common::ProgramServices services{ui, sound, paths};
  users::screens::LoginContext context{rt, access, ui, sound, paths, {}};
  bool dialogOpened = false;
};

// A code typed in full is taken without a dialog, even when its record is marked; the code
// table's record is the accepted one.
TEST_F(CodeBrowserTest, LookupOfAWholeCodeTakesItWithoutADialog) {
  farmers();
  for (const char* code : {"F02       ", "c01       "}) {
    bool dialog = false;
    auto* guard = new QTimer(qApp);
    QObject::connect(guard, &QTimer::timeout, [&dialog, guard] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        dialog = true;
        w->close();
      }
    });
    guard->start(5);
    rt.vars().declarePublic("cFarmer") = Value::text(code);
    EXPECT_TRUE(POPCODE(context, 2, 1, code, LookupTarget{"cFarmer", "", {}})) << code;
    delete guard;
    EXPECT_FALSE(dialog) << code;
    std::string upper = code;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(variable(), upper);
    EXPECT_EQ(ws.find("FARMER")->get("CODE").asText(), upper);
  }
}

TEST_F(CodeBrowserTest, ThePickerStartsNearWhatWasTyped) {
  farmers();
  struct Case {
    const char* typed;
    const char* prefix;   // shown in the prefix field, trimmed
    const char* current;  // highlighted code
  } cases[] = {{"A         ", "A", "A01"}, {"F0        ", "F0", "F01"}, {"X         ", "", "A01"}};
  for (const Case& c : cases) {
    QString prefix, current;
    // Closed with the window's close box: false, and the variable holds what was typed.
    EXPECT_FALSE(lookup(1, c.typed, [&](QWidget* w) {
      prefix = w->findChild<QLineEdit*>("prefix")->text().trimmed();
      current = currentCode(w);
    })) << c.typed;
    EXPECT_TRUE(dialogOpened);
    EXPECT_EQ(prefix.toStdString(), c.prefix);
    EXPECT_EQ(current.toStdString(), c.current);
    EXPECT_EQ(variable(), c.typed);
  }
}

TEST_F(CodeBrowserTest, PickingARecord) {
  farmers();
  // Enter on an unmarked record takes it.
  EXPECT_TRUE(lookup(1, "B         ", [](QWidget* w) { pressEnter(w); }));
  EXPECT_EQ(variable(), "B01       ");
  // A marked one is refused with a message and the picker stays; its OK button then takes
  // whatever is highlighted.
  bool stayed = false;
  EXPECT_TRUE(lookup(1, "C         ", [&](QWidget* w) {
    pressEnter(w);
    stayed = w->isVisible();
    w->findChild<QPushButton*>("ok")->click();
  }));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(said(0), "ข้อมูลถูกทำเครื่องหมายลบ !");
  EXPECT_EQ(variable(), "C01       ");
}

TEST_F(CodeBrowserTest, OkOnAnEmptyTableGivesTheBlankCode) {
  makeTable("FARMER", {});
  EXPECT_TRUE(lookup(1, "A         ", [](QWidget* w) { w->findChild<QPushButton*>("ok")->click(); }));
  EXPECT_EQ(variable(), std::string(10, ' '));
}

// SM within the codes beginning with F: F01 is highlighted, F03 is the next match, then the codes
// beginning with F run out (G01 SMALL is outside) and the highlight stays.
TEST_F(CodeBrowserTest, SearchWithinThePrefix) {
  farmers();
  QStringList seen;
  lookup(1, "F         ", [&](QWidget* w) {
    w->findChild<QLineEdit*>("search")->setText("sm");
    for (int i = 0; i < 2; ++i) {
      w->findChild<QPushButton*>("find")->click();
      seen << currentCode(w);
    }
  });
  EXPECT_EQ(seen, (QStringList{"F03", "F03"}));
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(said(0), "ไม่พบข้อมูลที่ระบุ !");
  EXPECT_EQ(ui.said[0].kind, "alert");
}

TEST_F(CodeBrowserTest, PrefixFieldPositionsOrSaysNotFound) {
  farmers();
  QStringList seen;
  lookup(1, "", [&](QWidget* w) {
    auto* prefix = w->findChild<QLineEdit*>("prefix");
    for (const char* typed : {"g", "Z"}) {
      prefix->setFocus();
      prefix->setText(typed);
      w->findChild<QLineEdit*>("search")->setFocus();  // leaving the field runs its VALID
      seen << currentCode(w) << prefix->text().trimmed();
    }
  });
  EXPECT_EQ(seen, (QStringList{"G01", "G", "G01", "Z"}));
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(said(0), "ไม่พบรหัสที่ระบุ");
}

// The permission digit of the table decides the editing buttons; without the edit right,
// Enter in maintenance mode opens nothing.
TEST_F(CodeBrowserTest, PermissionDigitSetsTheButtons) {
  farmers();
  struct Case {
    char digit;
    bool add, edit, remove;
  } cases[] = {{'2', false, false, false}, {'3', true, false, false}, {'4', true, true, false}, {'5', true, true, true}};
  for (const Case& c : cases) {
    std::string trustee(30, '6');
    trustee[12] = c.digit;
    *rt.vars().find("CTRUSTEE") = Value::text(trustee);
    bool add = false, edit = false, remove = false, editorOpened = false;
    uitest::whenModal([&](QWidget* w) {
      add = w->findChild<QPushButton*>("add")->isEnabled();
      edit = w->findChild<QPushButton*>("edit")->isEnabled();
      remove = w->findChild<QPushButton*>("delete")->isEnabled();
      QPointer<QTimer> watcher = uitest::whenModal([&](QWidget* editor) {
        editorOpened = true;
        editor->close();
      }, w);
      pressEnter(w);
      delete watcher.data();  // an editor that did come has been handled by now
      w->close();
    });
    POPCODE(context, 1, 1);
    EXPECT_EQ(add, c.add) << c.digit;
    EXPECT_EQ(edit, c.edit) << c.digit;
    EXPECT_EQ(remove, c.remove) << c.digit;
    EXPECT_EQ(editorOpened, c.edit) << c.digit;
    EXPECT_EQ(ws.find("FARMER"), nullptr);  // maintenance closes every table
  }
}

TEST_F(CodeBrowserTest, DeletionMarkTogglesAndKeepsTheCount) {
  farmers();
  std::vector<bool> marks;
  QString countBefore, countAfter;
  ui.answers = {true, true};
  uitest::whenModal([&](QWidget* w) {
    auto* view = w->findChild<QTableView*>("browse");
    countBefore = w->findChild<QLabel*>("count")->text();
    view->setCurrentIndex(view->model()->index(1, 0));  // B01
    for (int i = 0; i < 2; ++i) {
      w->findChild<QPushButton*>("delete")->click();
      marks.push_back(ws.find("FARMER")->deleted());
    }
    countAfter = w->findChild<QLabel*>("count")->text();
    w->close();
  });
  POPCODE(context, 1, 1);
  EXPECT_EQ(marks, (std::vector<bool>{true, false}));
  EXPECT_EQ(countBefore, "Record = 7");
  EXPECT_EQ(countAfter, "Record = 7");
  EXPECT_EQ(said(0), "สั่งทำเครื่องหมายลบ");
  EXPECT_EQ(said(1), "ยกเลิกเครื่องหมายลบ");
}

TEST_F(CodeBrowserTest, TableNumbersOutsideOneToFiveAndMissingTables) {
  farmers();
  ASSERT_TRUE(access.OPEN(".\\", "FARMER", "code", false, "FARMER", "FARMER"));
  for (int number : {0, 6}) {
    EXPECT_FALSE(POPCODE(context, 2, number, "A"));
    EXPECT_NE(said(ui.said.size() - 1).find("1 ถึง 5"), std::string::npos);
  }
  // Merchants have no table here: the lookup fails and the caller's table stays open and current.
  EXPECT_FALSE(POPCODE(context, 2, 2, "M01"));
  ASSERT_NE(ws.find("FARMER"), nullptr);
  EXPECT_EQ(ws.current().alias(), "FARMER");
}

}  // namespace
