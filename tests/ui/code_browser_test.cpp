#include "codes/screens/code_browser.h"
#include "platform/host_path.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/program_functions.h"
#include "storage/catalogue.h"
#include "support/yard_fixture.h"
#include "ui/browse.h"
#include "ui/operator_events.h"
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

// Enter on the window w, to whatever in it has the focus.
void pressEnter(QWidget* w) {
  uitest::activate(w);
  uitest::press(Qt::Key_Return);
}

// A click on the row of the list of the window w.
void clickRow(QWidget* w, int row) {
  auto* view = w->findChild<QTableView*>("browse");
  uitest::clickAt(view->viewport(), view->visualRect(view->model()->index(row, 0)).center());
}

class CodeBrowserTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  CodeBrowserTest() {
    common::registerProgramFunctions(rt, services);
    rt.vars().find("CTRUSTEE")->operator=(Value::text(std::string(30, '6')));
  }
  void makeTable(const char* name, std::vector<Code> codes) {
    const std::string lower = platform::asciiLower(name);
    const std::string file = dir.file(lower + ".dbf");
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

  common::ProgramServices& services = station.services();
  ui::ScreenContext context{rt, access, ui, sound, paths, {}};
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
    uitest::clickOn(w, "ok");
  }));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(said(0), "ข้อมูลถูกทำเครื่องหมายลบ !");
  EXPECT_EQ(variable(), "C01       ");
}

TEST_F(CodeBrowserTest, OkOnAnEmptyTableGivesTheBlankCode) {
  makeTable("FARMER", {});
  EXPECT_TRUE(lookup(1, "A         ", [](QWidget* w) { uitest::clickOn(w, "ok"); }));
  EXPECT_EQ(variable(), std::string(10, ' '));
}

// SM within the codes beginning with F: F01 is highlighted, F03 is the next match, then the codes
// beginning with F run out (G01 SMALL is outside) and the highlight stays.
TEST_F(CodeBrowserTest, SearchWithinThePrefix) {
  farmers();
  QStringList seen;
  lookup(1, "F         ", [&](QWidget* w) {
    uitest::fillIn(w, "search", "sm");
    for (int i = 0; i < 2; ++i) {
      uitest::clickOn(w, "find");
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
      uitest::fillIn(w, "prefix", typed);
      uitest::press(Qt::Key_Tab);  // leaving the field runs its VALID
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
    countBefore = w->findChild<QLabel*>("count")->text();
    clickRow(w, 1);  // B01
    for (int i = 0; i < 2; ++i) {
      uitest::clickOn(w, "delete");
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

namespace {

// Opens the browser of a table in maintenance mode and, inside it, the editor that button
// ("add" or "edit") opens on the row; edit fills the editor and returns whether to save.
class CodeEditorTest : public CodeBrowserTest {
 protected:
  void inEditor(int table, int row, const char* button, std::function<void(QWidget*)> edit) {
    uitest::whenModal([=, this](QWidget* browser) {
      clickRow(browser, row);
      uitest::whenModal([=](QWidget* editor) {
        edit(editor);
        if (editor->isVisible()) uitest::clickOn(editor, "cancel");
      }, browser);
      uitest::clickOn(browser, button);
      highlighted = currentCode(browser);
      auto* tableView = browser->findChild<QTableView*>("browse");
      highlightLine = tableView->currentIndex().row() - tableView->rowAt(0);
      lastVisibleLine = tableView->rowAt(tableView->viewport()->height() - 1) - tableView->rowAt(0);
      browser->close();
    });
    POPCODE(context, 1, table);
  }
  // Types over the field and leaves it with Tab.
  static void type(QWidget* editor, const char* field, const char* text) {
    uitest::fillIn(editor, field, text);
    uitest::press(Qt::Key_Tab);
  }
  static void save(QWidget* editor) { uitest::clickOn(editor, "save"); }
  // The stored record of a code, read by a fresh workspace.
  Value stored(const char* table, const char* code, const char* field) {
    Workspace other;
    WorkArea& a = other.area(1);
    a.use(dir.file(std::string(table) + ".dbf"), OpenMode::Shared);
    for (a.goTop(); !a.eof(); a.skip())
      if (a.get("CODE").asText().rfind(code, 0) == 0) return a.get(field);
    return Value();
  }
  QString highlighted;
  int highlightLine = -1, lastVisibleLine = -1;
};

TEST_F(CodeEditorTest, ANewMerchantStartsWithTheGeneralTerms) {
  makeTable("COMPANY", {{"M01", "First"}});
  for (int i = 1; i <= 5; ++i) rt.vars().declarePublic("CINT_R" + std::to_string(i)) = Value::number(0.01 * i, 7, 3);
  for (int i = 1; i <= 4; ++i) rt.vars().declarePublic("CLEVEL" + std::to_string(i)) = Value::number(10000 * i);
  QStringList shown;
  inEditor(2, 0, "add", [&](QWidget* e) {
    shown << e->findChild<QLineEdit*>("CREDIT")->text().trimmed() << e->findChild<QComboBox*>("LOCK")->currentText()
          << e->findChild<QComboBox*>("SERVAR")->currentText() << e->findChild<QComboBox*>("LEVELC")->currentText()
          << e->findChild<QLineEdit*>("INT_R2")->text().trimmed() << e->findChild<QLineEdit*>("LEVEL3")->text().trimmed();
    type(e, "CODE", "m02");
    type(e, "NAME", "Second");
    type(e, "PASSWORD", "abc");
    save(e);
  });
  EXPECT_EQ(shown, (QStringList{"-1", "N", "N", "-", "0.020", "30,000"}));
  EXPECT_EQ(stored("company", "M02", "CREDIT").asNumber(), -1);
  EXPECT_EQ(stored("company", "M02", "LEVEL3").asNumber(), 30000);
  EXPECT_DOUBLE_EQ(stored("company", "M02", "INT_R5").asNumber(), 0.05);
  EXPECT_EQ(stored("company", "M02", "LEVELC").asText(), "-");
  const std::string password = stored("company", "M02", "PASSWORD").asText();
  EXPECT_EQ(users::classifyStored(password), users::StoredPassword::Hash);
  EXPECT_TRUE(users::verifyTransferPassword(password, "ABC"));
  EXPECT_EQ(highlighted, "M02");
}

// A stored merchant with empty switches shows "-", "N", "N" and saves them; the password field
// never shows what is stored, and a password left untouched is never written again (an old
// plain one still compares as it is).
TEST_F(CodeEditorTest, AStoredMerchantKeepsItsUntouchedPassword) {
  makeTable("COMPANY", {{"M01", "First"}});
  {
    WorkArea& a = ws.area(200);
    a.use(dir.file("company.dbf"), OpenMode::Exclusive);
    a.goTop();
    a.put("PASSWORD", Value::text("OLD"));
    a.put("LOCK", Value::text(" "));
    a.close();
  }
  QString shownPassword;
  QStringList switches;
  bool creditRefused = false;
  inEditor(2, 0, "edit", [&](QWidget* e) {
    shownPassword = e->findChild<QLineEdit*>("PASSWORD")->text().trimmed();
    switches << e->findChild<QComboBox*>("LOCK")->currentText() << e->findChild<QComboBox*>("SERVAR")->currentText()
             << e->findChild<QComboBox*>("LEVELC")->currentText();
    type(e, "CREDIT", "-2");
    save(e);
    creditRefused = e->isVisible();
    type(e, "CREDIT", "5000");
    save(e);
  });
  EXPECT_EQ(shownPassword, "");
  EXPECT_EQ(switches, (QStringList{"N", "N", "-"}));
  EXPECT_TRUE(creditRefused);
  EXPECT_EQ(stored("company", "M01", "CREDIT").asNumber(), 5000);
  EXPECT_EQ(stored("company", "M01", "LOCK").asText(), "N");
  const std::string password = stored("company", "M01", "PASSWORD").asText();
  EXPECT_TRUE(users::verifyTransferPassword(password, "OLD"));
  EXPECT_EQ(password.substr(0, 4), "OLD ");
}

TEST_F(CodeEditorTest, CodesStayUnique) {
  farmers();
  bool refused = false;
  inEditor(1, 1, "edit", [&](QWidget* e) {  // B01
    type(e, "CODE", "F01");
    save(e);
    refused = e->isVisible();
    type(e, "CODE", "B01");  // its own code passes
    type(e, "NAME", "Brown Senior");
    save(e);
  });
  EXPECT_TRUE(refused);
  EXPECT_EQ(said(0), "รหัสนี้มีในตารางข้อมูลแล้ว !");
  EXPECT_EQ(cp874ToUtf8(stored("farmer", "B01", "NAME").asText()).substr(0, 12), "Brown Senior");
  // A product's price may not be negative; an empty code is never stored.
  makeTable("PRODUCT", {{"P01", "Corn"}});
  bool priceRefused = false;
  inEditor(5, 0, "add", [&](QWidget* e) {
    type(e, "CODE", "P02");
    type(e, "NAME", "Rice");  // a name, so that only the price stands in the way
    type(e, "PRICE", "-5");
    save(e);
    priceRefused = e->isVisible();
  });
  EXPECT_TRUE(priceRefused);
  EXPECT_TRUE(stored("product", "P02", "CODE").isNil());
}

TEST_F(CodeEditorTest, TheEmployeeEditorOfAFullRightsUser) {
  makeTable("EMPLOYEE", {{"ADMIN", "Admin"}});
  int editing = 0, adding = 0;
  auto count = [](QWidget* e) { return static_cast<int>(e->findChildren<QPushButton*>().size()); };
  inEditor(3, 0, "edit", [&](QWidget* e) { editing = count(e); });
  inEditor(3, 0, "add", [&](QWidget* e) { adding = count(e); });
  EXPECT_EQ(editing, 4);
  EXPECT_EQ(adding, 2);
}

// After an append the new record is highlighted on its true line near the top, and on the last
// visible line when it sorts far down.
TEST_F(CodeEditorTest, TheNewRecordIsShownWhereItBelongs) {
  std::vector<Code> many;
  std::vector<std::string> codes;
  for (int i = 0; i < 60; ++i) codes.push_back("K" + std::to_string(100 + i));
  for (const auto& c : codes) many.push_back({c.c_str(), "x"});
  makeTable("FARMER", many);
  struct Case {
    const char* code;
    bool nearTop;
  } cases[] = {{"K1005", true}, {"Z01", false}};
  for (const Case& c : cases) {
    inEditor(1, 0, "add", [&](QWidget* e) {
      type(e, "CODE", c.code);
      type(e, "NAME", "new");
      save(e);
    });
    EXPECT_EQ(highlighted.toStdString(), c.code);
    if (c.nearTop) EXPECT_EQ(highlightLine, 1) << c.code;
    else EXPECT_EQ(highlightLine, lastVisibleLine) << c.code;
  }
}

// Another workstation appends while the browse is open: the bottom button shows its record.
TEST_F(CodeBrowserTest, AnotherWorkstationsAppendShows) {
  farmers();
  QString before, after;
  uitest::whenModal([&](QWidget* w) {
    uitest::clickOn(w, "bottom");
    before = currentCode(w);
    Workspace other;
    Runtime station(other, clock);  // gives the other workspace its key compiler
    WorkArea& a = other.area(1);
    a.use(dir.file("farmer.dbf"), OpenMode::Shared);
    a.openIndex(dir.file("farmer.ntx"));
    ASSERT_TRUE(a.append());
    a.put("CODE", Value::text("ZZ1"));
    a.put("NAME", Value::text("late"));
    a.commit(Durability::Durable);
    a.unlock();
    a.close();
    uitest::clickOn(w, "bottom");
    after = currentCode(w);
    w->close();
  });
  POPCODE(context, 1, 1);
  EXPECT_EQ(before, "G01");
  EXPECT_EQ(after, "ZZ1");
}

// Thai names of a code page 874 table reach the screen as Thai.
TEST_F(CodeBrowserTest, ThaiNamesShowAsThai) {
  farmers();
  QString name;
  lookup(1, "A         ", [&](QWidget* w) {
    auto* view = w->findChild<QTableView*>("browse");
    name = view->model()->index(view->currentIndex().row(), 1).data().toString().trimmed();
  });
  EXPECT_EQ(name, QString::fromUtf8("สมชาย ใจดี"));
}

}  // namespace
