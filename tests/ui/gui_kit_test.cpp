#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>
#include <regex>

#include "support/test_support.h"
#include "ui/dialog.h"
#include "ui/error_dialog.h"
#include "ui/font_map.h"
#include "ui/print_job.h"
#include "ui/qt_operator.h"
#include "ui/support.h"
#include "xbase/codepage.h"

namespace {

TEST(FontMap, WindowsFacesBecomeThaiFacesOfThisMachine) {
  const std::set<std::string> here = {"Loma", "Kinnari", "Norasi", "Laksaman", "Tlwg Typo", "DejaVu Sans"};
  auto installed = [&](const std::string& f) { return here.count(f) > 0; };
  struct Case {
    const char* configured;
    const char* used;
  } cases[] = {{"MS Sans Serif", "Loma"},   {"EucrosiaUPC", "Norasi"},     {"LilyUPC", "Laksaman"},
               {" angsanaupc ", "Kinnari"}, {"Tahoma", "Loma"},            {"DejaVu Sans", "DejaVu Sans"},
               {"Some Face", "Loma"},       {"", "Loma"},                  {"Courier New", "Tlwg Typo"}};
  for (const Case& c : cases) EXPECT_EQ(ui::hostFontFace(c.configured, installed), c.used) << c.configured;
}

TEST(ErrorDialog, ButtonsStandWhereTheHandlersScreenSays) {
  using shell::ErrorChoice;
  struct Expect {
    bool retry, fallback;
    std::vector<std::pair<ErrorChoice, int>> columns;
  } cases[] = {
      {false, false, {{ErrorChoice::Quit, 60}}},
      {true, false, {{ErrorChoice::Quit, 37}, {ErrorChoice::Retry, 82}}},
      {false, true, {{ErrorChoice::Quit, 37}, {ErrorChoice::Default, 108}}},
      {true, true, {{ErrorChoice::Quit, 60}, {ErrorChoice::Retry, 13}, {ErrorChoice::Default, 108}}},
  };
  for (const Expect& c : cases) {
    auto buttons = ui::errorDialogButtons(c.retry, c.fallback);
    ASSERT_EQ(buttons.size(), c.columns.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i].choice, c.columns[i].first);
      EXPECT_EQ(buttons[i].column, c.columns[i].second);
      // Quit is the default button with one or three buttons.
      EXPECT_EQ(buttons[i].isDefault, buttons[i].choice == ErrorChoice::Quit && buttons.size() != 2);
    }
  }
}

TEST(ErrorDialog, TheOperatorsChoiceComesBack) {
  ui::QtErrorDialog dialog("Error.log");
  struct Case {
    const char* button;  // nullptr: the dialog is closed otherwise
    shell::ErrorChoice expected;
  } cases[] = {{"retry", shell::ErrorChoice::Retry}, {"default", shell::ErrorChoice::Default},
               {"quit", shell::ErrorChoice::Quit}, {nullptr, shell::ErrorChoice::Quit}};
  for (const Case& c : cases) {
    QString shown;
    int listed = -1;
    uitest::whenModal([&](QWidget* w) {
      shown = w->findChild<QLabel*>("description")->text();
      listed = w->findChild<QListWidget*>("calls")->currentRow();
      if (c.button) w->findChild<QPushButton*>(c.button)->click();
      else w->close();
    });
    EXPECT_EQ(dialog.choose("   Error description: Error DBFNTX/1012  A & B", {"   Called from: x => OPEN(0)"}, true, true),
              c.expected);
    EXPECT_EQ(shown, "   Error description: Error DBFNTX/1012  A & B");
    EXPECT_EQ(listed, 0);
  }
}

TEST(QtOperator, QuestionsTakeTheirDefaultAndBoxesShowThaiText) {
  ui::QtOperator op;
  for (bool defaultYes : {true, false}) {
    uitest::whenModal([](QWidget* w) {
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(w, &enter);
    });
    EXPECT_EQ(op.askYesNo(xbase::utf8ToCp874("ลบหรือไม่"), "  x", defaultYes), defaultYes);
  }
  QString text;
  uitest::whenModal([&](QWidget* w) {
    text = static_cast<QMessageBox*>(w)->text();
    w->close();
  });
  op.message(xbase::utf8ToCp874("ไม่พบแฟ้ม Farmer"), xbase::utf8ToCp874("ส่วนการเปิดแฟ้ม"));
  EXPECT_EQ(text, QString::fromUtf8("ไม่พบแฟ้ม Farmer"));
}

// Two pages of Thai text, lines and a missing picture to a PDF file.
TEST(PrintJob, PagesGoToAPdfFile) {
  testsupport::TempDir dir;
  const std::string pdf = dir.file("ticket.pdf");
  ui::PrintJob job("ticket", ui::PrintJob::Destination::Pdf, pdf);
  EXPECT_EQ(job.dpi(), 300);
  EXPECT_GT(job.pageWidth(), 2000);
  common::PageFont font{"EucrosiaUPC", 16};
  job.text(100, 100, xbase::utf8ToCp874("ใบชั่งน้ำหนัก"), font, common::TextAlign::Left);
  job.text(job.pageWidth() / 2, 200, "000123", font, common::TextAlign::Center);
  job.line(100, 300, 2000, 300, {3, 0});
  EXPECT_FALSE(job.picture(0, 0, 10, 10, dir.file("none.bmp")));
  job.newPage();
  job.text(job.pageWidth() - 100, 100, "2", font, common::TextAlign::Right);
  EXPECT_EQ(job.pages(), 2);
  ASSERT_TRUE(job.finish()) << job.errorText();
  const std::string bytes = testsupport::readFile(pdf);
  ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
  const std::regex page("/Type\\s*/Page[^s]");
  EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()), 2);
  // A folder that does not exist cannot take the file.
  ui::PrintJob nowhere("x", ui::PrintJob::Destination::Pdf, dir.file("no/such/folder/x.pdf"));
  nowhere.text(0, 0, "x", font, common::TextAlign::Left);
  EXPECT_FALSE(nowhere.finish());
  EXPECT_FALSE(nowhere.errorText().empty());
}

// Leaving a field runs its VALID with the edited value already stored; false keeps the focus.
TEST(EditField, ValidKeepsTheFocusUntilItAccepts) {
  std::string first = "      ", second = "  ";
  int validRuns = 0;
  ui::Dialog dialog(nullptr, 200, 100, "  test");
  ui::EditField& a = dialog.edit(
      5, 5, 40, 10, [&] { return xbase::Value::text(first); }, [&](const xbase::Value& v) { first = v.asText(); }, "@!");
  ui::EditField& b = dialog.edit(
      20, 5, 40, 10, [&] { return xbase::Value::text(second); }, [&](const xbase::Value& v) { second = v.asText(); });
  a.setValid([&] {
    ++validRuns;
    return first.rfind("OK", 0) == 0;
  });
  QString focusAfterWrong, focusAfterRight;
  uitest::whenModal([&](QWidget* w) {
    w->activateWindow();
    a.widget()->setFocus();
    a.widget()->setText("no");
    b.widget()->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    focusAfterWrong = QApplication::focusWidget() == a.widget() ? "a" : "b";
    a.widget()->setText("ok");
    b.widget()->setFocus();
    QApplication::processEvents();
    focusAfterRight = QApplication::focusWidget() == b.widget() ? "b" : "a";
    dialog.accept();
  });
  dialog.exec();
  EXPECT_EQ(validRuns, 2);
  EXPECT_EQ(focusAfterWrong, "a");
  EXPECT_EQ(focusAfterRight, "b");
  EXPECT_EQ(first, "OK    ");  // upper-cased by "@!", stored with its width
}

}  // namespace
