#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>
#include <regex>

#include "support/test_support.h"
#include "support/scripted_operator.h"
#include "ui/browse.h"
#include "ui/dialog.h"
#include "ui/error_dialog.h"
#include "ui/font_map.h"
#include "ui/print_job.h"
#include "ui/list_search.h"
#include "ui/qt_operator.h"
#include "ui/qt_text.h"
#include "ui/standard_dialogs.h"
#include "ui/timer.h"
#include "ui/wait_window.h"
#include "xbase/runtime.h"
#include "ui/operator_events.h"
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

// Labels with a mnemonic lend it to the input controls that follow them, in order, so the
// ampersand is drawn as an underline; a label without one lends nothing.
TEST(DialogLabels, MnemonicsGoToTheNextInputs) {
  ui::Dialog dialog(nullptr, 300, 200, "t", QFont());
  QLabel* first = dialog.label(10, 10, "&First", 40, 12);
  QLabel* plain = dialog.label(25, 10, "Plain", 40, 12);
  QLabel* second = dialog.label(40, 10, "Se&cond", 40, 12);
  xbase::Value a = xbase::Value::text("a"), b = xbase::Value::text("b");
  ui::EditField& one = dialog.edit(10, 60, 60, 12, [&] { return a; }, [&](const xbase::Value& v) { a = v; });
  ui::EditField& two = dialog.edit(40, 60, 60, 12, [&] { return b; }, [&](const xbase::Value& v) { b = v; });
  EXPECT_EQ(first->buddy(), one.widget());
  EXPECT_EQ(second->buddy(), two.widget());
  EXPECT_EQ(plain->buddy(), nullptr);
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
      if (c.button) uitest::clickOn(w, c.button);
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
    uitest::whenModal([](QWidget*) { uitest::press(Qt::Key_Return); });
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

// The boxes' buttons are Thai; a click on one answers the question.
TEST(QtOperator, TheButtonsOfTheBoxesAreThai) {
  ui::QtOperator op;
  auto buttonsOf = [](QWidget* w) {
    QStringList texts;
    for (QAbstractButton* b : static_cast<QMessageBox*>(w)->buttons()) texts << b->text();
    texts.sort();
    return texts;
  };
  auto click = [](QWidget* w, const char* text) {
    for (QAbstractButton* b : static_cast<QMessageBox*>(w)->buttons())
      if (b->text() == QString::fromUtf8(text)) return QTest::mouseClick(b, Qt::LeftButton);
    w->close();  // no such button: the box must still go
  };
  QStringList shown;
  for (bool alert : {false, true}) {
    uitest::whenModal([&](QWidget* w) {
      shown = buttonsOf(w);
      click(w, "&ตกลง");
    });
    if (alert) op.alert("x", "  x");
    else op.message("x", "  x");
    EXPECT_EQ(shown, QStringList{QString::fromUtf8("&ตกลง")}) << alert;
  }
  for (const char* answer : {"ใช่", "ไม่ใช่"}) {
    uitest::whenModal([&](QWidget* w) {
      shown = buttonsOf(w);
      click(w, answer);
    });
    EXPECT_EQ(op.askYesNo("x", "  x", false), std::string(answer) == "ใช่") << answer;
    EXPECT_EQ(shown, (QStringList{QString::fromUtf8("ใช่"), QString::fromUtf8("ไม่ใช่")}));
  }
}

// The date picker: Qt's calendar in Thai; the arrow key moves the day, OK (a click) takes it.
TEST(StandardDialogs, TheDatePickerIsThai) {
  QString month, ok, cancel;
  QLocale::Language language = QLocale::AnyLanguage;
  uitest::whenModal([&](QWidget* w) {
    auto* calendar = w->findChild<QCalendarWidget*>("calendar");
    language = calendar->locale().language();
    month = w->findChild<QToolButton*>("qt_calendar_monthbutton")->text();
    auto* buttons = w->findChild<QDialogButtonBox*>();
    ok = buttons->button(QDialogButtonBox::Ok)->text();
    cancel = buttons->button(QDialogButtonBox::Cancel)->text();
    QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Right);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  const auto day = ui::pickDate(nullptr, xbase::julianFromYmd(2024, 3, 15), "  date");
  EXPECT_EQ(language, QLocale::Thai);
  EXPECT_EQ(month, QString::fromUtf8("มีนาคม"));
  EXPECT_EQ(ok, QString::fromUtf8("&ตกลง"));
  EXPECT_EQ(cancel, QString::fromUtf8("&ยกเลิก"));
  ASSERT_TRUE(day);
  EXPECT_EQ(*day, xbase::julianFromYmd(2024, 3, 16));
}

// The printer set-up of the menu is the Thai list of this machine's printers, left with Escape.
TEST(StandardDialogs, ThePrinterSetUpIsThai) {
  QString told;
  uitest::whenModal([&](QWidget* w) {
    told = w->findChild<QLabel*>("told")->text();
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
  });
  ui::printerSetup(nullptr);
  EXPECT_EQ(told, QString::fromUtf8("เครื่องพิมพ์ของเครื่องนี้:"));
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

// A configured font width is the average character width in points: the face is narrowed or
// widened to it; without one the face keeps its own.
TEST(PrintJob, FontWidthsAreApplied) {
  testsupport::TempDir dir;
  ui::PrintJob job("ticket", ui::PrintJob::Destination::Pdf, dir.file("ticket.pdf"));
  const std::string text = "ABCDEFGHIJ";
  common::PageFont own{"EucrosiaUPC", 12};
  const double natural = job.textWidth(text, own);
  ASSERT_GT(natural, 0);
  for (double width : {2.0, 4.0, 8.0}) {
    common::PageFont configured = own;
    configured.width = width;
    const double expected = 10 * width * job.dpi() / 72.0;  // ten characters of that average width
    EXPECT_NEAR(job.textWidth(text, configured), expected, expected * 0.35) << width;
  }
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
    uitest::clickOn(a.widget());
    uitest::typeText("no");
    uitest::press(Qt::Key_Tab);
    focusAfterWrong = QApplication::focusWidget() == a.widget() ? "a" : "b";
    uitest::press(Qt::Key_A, Qt::ControlModifier);
    uitest::typeText("ok");
    uitest::press(Qt::Key_Tab);
    focusAfterRight = QApplication::focusWidget() == b.widget() ? "b" : "a";
    dialog.accept();
  });
  dialog.exec();
  EXPECT_EQ(validRuns, 2);
  EXPECT_EQ(focusAfterWrong, "a");
  EXPECT_EQ(focusAfterRight, "b");
  EXPECT_EQ(first, "OK    ");  // upper-cased by "@!", stored with its width
}

// The picture masks the settings and editors use: what each shows, what typing into it leaves,
// and what it stores.
TEST(EditField, PictureMasksOfTheScreens) {
  struct Case {
    const char* picture;
    xbase::Value start;
    const char* shown;   // before typing
    const char* typed;   // key by key into the emptied field; refused keys are dropped
    const char* after;   // the field's text after typing
    xbase::Value stored;
  } cases[] = {
      {"@!S30", xbase::Value::text(std::string(60, ' ')), "", "d:\\data\\", "D:\\DATA\\",
       xbase::Value::text("D:\\DATA\\" + std::string(52, ' '))},
      {"99999,!,9,9,999,999,999", xbase::Value::text("09600,E,7,1,002,005,005"), "09600,E,7,1,002,005,005",
       "19200,o,8,1,002,005,005", "19200,O,8,1,002,005,005", xbase::Value::text("19200,O,8,1,002,005,005")},
      {"99999,!,9,9,999,999,999", xbase::Value::text("09600,E,7,1,002,005,005"), "09600,E,7,1,002,005,005",
       "0x9600", "09600", xbase::Value::text("09600" + std::string(18, ' '))},
      {"999999", xbase::Value::number(1, 6, 0), "     1", "125", "125", xbase::Value::number(125)},
      {"99,999", xbase::Value::number(4500), " 4,500", "12,345", "12,345", xbase::Value::number(12345)},
      {"999,999.99", xbase::Value::number(0.1, 10, 2), "      0.10", "2.5", "2.5", xbase::Value::number(2.5)},
      {"99.999", xbase::Value::number(0.2, 7, 3), " 0.200", "-1", "-1", xbase::Value::number(-1)},
      {"999,999,999", xbase::Value::number(-1), "         -1", "abc5", "5", xbase::Value::number(5)},
      {"!", xbase::Value::text("N"), "N", "y", "Y", xbase::Value::text("Y")},
  };
  for (const Case& c : cases) {
    xbase::Value value = c.start;
    ui::Dialog dialog(nullptr, 300, 100, "  masks");
    ui::EditField& field = dialog.edit(
        5, 5, 130, 12, [&] { return value; }, [&](const xbase::Value& v) { value = v; }, c.picture);
    QLineEdit* edit = field.widget();
    EXPECT_EQ(edit->text().toStdString(), c.shown) << c.picture;
    edit->clear();
    for (const char* k = c.typed; *k; ++k) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*k)));
      QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text().toStdString(), c.after) << c.picture << " " << c.typed;
    field.commit();
    ASSERT_EQ(value.type(), c.stored.type()) << c.picture;
    if (value.type() == xbase::Value::Type::Number) EXPECT_DOUBLE_EQ(value.asNumber(), c.stored.asNumber()) << c.picture;
    else EXPECT_EQ(value.asText(), c.stored.asText()) << c.picture;
  }
}

// A text longer than its field shows its beginning (a default remark read from its first word),
// set when the field is made and when it is refreshed.
TEST(EditField, ALongTextShowsItsBeginning) {
  std::string text = "first words of a remark much longer than the field can show at once";
  ui::Dialog dialog(nullptr, 200, 100, "  long");
  ui::EditField& field = dialog.edit(
      5, 5, 40, 12, [&] { return xbase::Value::text(text); }, [&](const xbase::Value& v) { text = v.asText(); });
  EXPECT_EQ(field.widget()->cursorPosition(), 0);
  text = "another remark, also much longer than the field can show at once";
  field.refresh();
  EXPECT_EQ(field.widget()->cursorPosition(), 0);
}

// A tick that lets events through (as a scale reading does while it waits) gets no second tick
// inside it; the timer goes on afterwards unless the action stopped it.
TEST(Timer, TicksNeverOverlap) {
  int inside = 0, most = 0, ticks = 0;
  ui::Timer* self = nullptr;
  ui::Timer timer(1, [&] {
    ++ticks;
    most = std::max(most, ++inside);
    QElapsedTimer spent;
    spent.start();
    while (spent.elapsed() < 20) QApplication::processEvents();
    --inside;
    if (ticks == 3) self->deactivate();
  });
  self = &timer;
  timer.activate();
  QElapsedTimer waited;
  waited.start();
  while (timer.active() && waited.elapsed() < 5000) QApplication::processEvents();
  EXPECT_FALSE(timer.active());
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(most, 1);
}

TEST(WaitWindow, TheActionReplacesTheMessage) {
  std::vector<QString> seen;
  ui::waitWindow(nullptr, "  wait", xbase::utf8ToCp874("กรุณารอสักครู่"), [&](ui::WaitWindow& w) {
    seen.push_back(ui::toQt(w.text()));
    w.setText(xbase::utf8ToCp874("ขั้นที่ 2"));
    seen.push_back(ui::toQt(w.text()));
  });
  EXPECT_EQ(seen, (std::vector<QString>{QString::fromUtf8("กรุณารอสักครู่"), QString::fromUtf8("ขั้นที่ 2")}));
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->objectName() == "waitWindow" && w->isVisible());
}

// The search of a document list: from the record after the highlight; a text found only in the
// highlighted row is reported as not found and the highlight stays.
TEST(ListSearch, SearchStepsForwardFromTheHighlight) {
  testsupport::TempDir dir;
  platform::FakeClock clock({2024, 3, 1, 9, 0, 0});
  xbase::Workspace ws;
  xbase::Runtime rt(ws, clock);
  testsupport::ScriptedOperator said;
  xbase::DbfTable::create(dir.file("docs.dbf"), {{"DOC", 'C', 6, 0}, {"NOTE", 'C', 20, 0}});
  xbase::WorkArea& a = ws.area(1);
  a.use(dir.file("docs.dbf"), xbase::OpenMode::Exclusive);
  for (const auto& [doc, note] : std::vector<std::pair<const char*, const char*>>{
           {"000001", "corn"}, {"000002", "rice"}, {"000003", "Corn husk"}, {"000004", "cassava"}}) {
    a.append();
    a.put("DOC", xbase::Value::text(doc));
    a.put("NOTE", xbase::Value::text(note));
  }
  QWidget parent;
  ui::Browse browse(&parent, QRect(0, 0, 300, 200), a, {{"doc", [&] { return a.get("DOC").asText(); }, 6}});
  a.goTop();
  struct Step {
    int action;
    const char* text;
    uint32_t at;
    size_t messages;
  } steps[] = {{3, "CORN", 3, 0}, {3, "corn", 3, 1}, {1, "", 1, 1}, {3, "", 2, 1}, {2, "", 4, 1}, {3, "cassava", 4, 2}};
  for (const Step& s : steps) {
    EXPECT_TRUE(ui::SACTION(rt, said, browse, s.action, s.text, "doc+note"));
    EXPECT_EQ(a.recNo(), s.at) << s.action << " " << s.text;
    EXPECT_EQ(browse.currentRow(), static_cast<int>(s.at) - 1);
    EXPECT_EQ(said.said.size(), s.messages) << s.action << " " << s.text;
  }
  EXPECT_EQ(xbase::cp874ToUtf8(said.said.back().text), "ไม่พบข้อความที่ระบุ");
}

// Check boxes, list boxes and multi-line edits hand their values back as they change.
TEST(Dialog, OtherControlsReadBack) {
  bool printed = false;
  int chosen = -1;
  std::string memo = "line 1\r\nline 2";
  ui::Dialog dialog(nullptr, 300, 200, "  controls");
  QCheckBox* box = dialog.checkBox(5, 5, 60, 12, "print", printed);
  QListWidget* list = dialog.listBox(20, 5, 60, 40, {"A", "B", "C"}, chosen);
  QPlainTextEdit* edit = dialog.memo(20, 70, 60, 40, memo);
  EXPECT_EQ(edit->toPlainText(), "line 1\nline 2");
  box->setChecked(true);
  list->setCurrentRow(2);
  edit->setPlainText("one\ntwo");
  EXPECT_TRUE(printed);
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(memo, "one\r\ntwo");
}

}  // namespace
