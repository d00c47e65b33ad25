// Printing a form where no printer bears its name: the operator's choice in our Thai dialog
// (printers and a PDF file), the preview at page width, and the print from the preview.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QGraphicsView>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>

#include "platform/fault_hook.h"
#include "common/thai_text.h"
#include "platform/process.h"
#include "ui/print_job.h"
#include "ui/standard_dialogs.h"
#include "ui/printer_choice.h"
#include "ui/yard_screen_fixture.h"
#include "weighing/record_display.h"
#include "weighing/screens/ticket_printer.h"
#include "weighing/transaction_tables.h"

namespace {

using namespace xbase;

// Once the modal window on top is a Window (named name, unless that is null), hands it to act.
template <typename Window>
void whenModalIs(const char* name, std::function<void(Window*)> act) {
  // The timer is parented to the application and its handle is not returned, so a watcher whose
  // window never comes keeps polling every 5 ms until the application ends. The caller arms it
  // before making the blocking call that opens the dialog, and the timeouts run inside that
  // dialog's own event loop.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
    // qobject_cast gives null while the top modal widget is not a Window, so the poll just waits;
    // a null name accepts any Window.
    auto* w = qobject_cast<Window*>(QApplication::activeModalWidget());
    if (w && w->isVisible() && (!name || w->objectName() == name)) {
      // Stopped before act runs, because act may open or close dialogs whose event loops would
      // fire this timeout again for the same window; deleteLater is used because the timer's own
      // slot is still running.
      timer->stop();
      timer->deleteLater();
      // Offscreen no window manager activates the dialog, so it is activated here and the events
      // are processed, letting keys and the shot reach it as a focused window.
      w->activateWindow();
      QApplication::processEvents();
      // The shot is taken before act changes anything, so it shows the window as it first
      // appeared.
      uitest::saveShot(w);
      act(w);
    }
  });
  timer->start(5);
}

// ASSERT_NE in a void helper returns only from this helper, so a missing button skips the click
// and the test goes on and fails at its own checks.
void clickButton(QWidget* w, const char* name) {
  auto* button = w->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// visualItemRect is in viewport coordinates, so the click goes to the viewport rather than the
// list; row must be an existing row.
void clickRow(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
}

// The rows' texts in list order, the PDF row included.
QStringList rowsOf(QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

// The cases show the rule: an exact name match ignoring case wins over an earlier partial match
// ("TICKET" over "EPSON-TICKET-58"). Otherwise the first name containing the wanted one wins
// ("epson-ticket-58" before "ticket2"). No match, or no printers at all, gives an empty string.
TEST(PrinterChoice, TheFormsPrinterByItsName) {
  struct Case {
    const char* wanted;
    std::vector<std::string> installed;
    const char* found;
  } cases[] = {
      {"Ticket", {"Office", "ticket"}, "ticket"},
      {"Ticket", {"EPSON-TICKET-58", "TICKET"}, "TICKET"},  // the same name first, then a part
      {"Ticket", {"Office", "epson-ticket-58", "ticket2"}, "epson-ticket-58"},
      {"Report", {"Laser REPORTS"}, "Laser REPORTS"},
      {"Report", {"Office", "Ticket"}, ""},
      {"Ticket", {}, ""},
  };
  // The message names only the wanted printer, which several cases share.
  for (const Case& c : cases) EXPECT_EQ(ui::namedPrinter(c.wanted, c.installed), c.found) << c.wanted;
}

// The dialog lists this machine's printers and the PDF file; a click and OK choose a printer.
TEST(PrinterChoice, ThePrintersAndAPdfFileAreOffered) {
  // Filled in by the watcher during choosePrintTarget's dialog loop, so they are read only after
  // that call returns.
  QStringList rows;
  QString told, ok, cancel;
  whenModalIs<QDialog>("printerChoice", [&](QDialog* w) {
    auto* list = w->findChild<QListWidget*>("printers");
    rows = rowsOf(list);
    told = w->findChild<QLabel*>("told")->text();
    ok = w->findChild<QPushButton*>("ok")->text();
    cancel = w->findChild<QPushButton*>("cancel")->text();
    // Row 1 is "Label 58", the second printer in the given order; the PDF row comes after all the
    // printers.
    clickRow(list, 1);
    clickButton(w, "ok");
  });
  const auto chosen = ui::choosePrintTarget(nullptr, "Report", {"Office Laser", "Label 58"});
  EXPECT_EQ(rows, (QStringList{"Office Laser", "Label 58", QString::fromUtf8("แฟ้ม PDF…")}));
  EXPECT_TRUE(told.contains("Report")) << told.toStdString();
  // The & marks the button's keyboard mnemonic.
  EXPECT_EQ(ok, QString::fromUtf8("&ตกลง"));
  EXPECT_EQ(cancel, QString::fromUtf8("&ยกเลิก"));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->kind, ui::PrintTarget::Kind::Printer);
  EXPECT_EQ(chosen->name, "Label 58");
}

// Enter on the PDF row opens the file chooser once: Escape there leads back to the choice, not
// to a second file chooser.
TEST(PrinterChoice, EnterOnTheFileRowAsksForTheFileOnce) {
  // Unlike whenModalIs, this watcher does not stop after its first match, so a second file chooser
  // would be counted too.
  int fileDialogs = 0;
  bool backInChoice = false;
  auto* watcher = new QTimer(qApp);
  QObject::connect(watcher, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    if (qobject_cast<QFileDialog*>(w)) {
      ++fileDialogs;
      w->activateWindow();
      QApplication::processEvents();
      QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
    } else if (w->objectName() == "printerChoice" && fileDialogs > 0) {
      backInChoice = true;
      clickButton(w, "cancel");
    }
  });
  watcher->start(5);
  whenModalIs<QDialog>("printerChoice", [](QDialog* chooser) {
    auto* list = chooser->findChild<QListWidget*>("printers");
    // The PDF row is always the last one.
    clickRow(list, list->count() - 1);
    QTest::keyClick(list, Qt::Key_Return);
  });
  // A choice cancelled after the file chooser gives an empty result.
  EXPECT_FALSE(ui::choosePrintTarget(nullptr, "Report", {"Office Laser"}));
  // The watcher belongs to the application and captures this test's locals by reference, so it
  // must be deleted before they go out of scope.
  delete watcher;
  EXPECT_EQ(fileDialogs, 1);
  EXPECT_TRUE(backInChoice);
}

// The page label names the page shown, however it came: the page buttons, their keys, or the
// wheel scrolling through the pages.
TEST(PrintPreview, ThePageLabelFollowsThePageShown) {
  QStringList seen;
  whenModalIs<QDialog>("printPreview", [&](QDialog* preview) {
    auto* label = preview->findChild<QLabel*>("page");
    seen << label->text();
    // Starting on page 1 of 3, this order moves the page on every click: last 3/3, previous 2/3,
    // first 1/3, next 2/3.
    for (const char* button : {"last", "previous", "first", "next"}) {
      clickButton(preview, button);
      seen << label->text();
    }
    QTest::keyClick(preview, Qt::Key_End);
    seen << label->text();
    QTest::keyClick(preview, Qt::Key_Home);
    seen << label->text();
    auto* view = preview->findChild<QGraphicsView*>();
    QScrollBar* bar = view->verticalScrollBar();
    // Each event is one downward wheel notch; it stops when the bar reaches its maximum, and the
    // 500-turn cap ends the loop if the bar stops moving short of it.
    for (int turns = 0; turns < 500 && bar->value() < bar->maximum(); ++turns) {
      const QPointF at = view->viewport()->rect().center();
      // Arguments in order: position, global position, no pixel delta, angle delta of one notch
      // down, no buttons, no modifiers, no scroll phase, not inverted.
      QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(view->viewport(), &wheel);
    }
    seen << label->text();
    clickButton(preview, "close");
  });
  ui::PrintJob job("pages", ui::PrintJob::Destination::Preview, "");
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) job.newPage();
    job.text(300, 300, "page " + std::to_string(page), {"Tahoma", 12}, common::TextAlign::Left);
  }
  // finish shows the preview as a modal dialog, and the watcher above reads the label and closes
  // it from inside that dialog's loop.
  EXPECT_TRUE(job.finish());
  const QString page = QString::fromUtf8("หน้า ");
  QStringList expected;
  // The label starts at 1/3, the four buttons give 3/3, 2/3, 1/3 and 2/3, End 3/3, Home 1/3, and
  // the wheel at the bottom 3/3.
  for (const char* at : {"1/3", "3/3", "2/3", "1/3", "2/3", "3/3", "1/3", "3/3"}) expected << page + at;
  EXPECT_EQ(seen.join(" | ").toStdString(), expected.join(" | ").toStdString());
}

// The preview's pages are drawn before its window shows, page by page told to the job's
// progress; stopped there, no preview comes and nothing is printed.
TEST(PrintPreview, DrawingThePagesCanBeStopped) {
  // With stopAt 2 the callback returns false on page 2, so drawing stops there. With 0 it never
  // returns false, since done starts at 1, and all four pages are drawn and the preview shows.
  for (const int stopAt : {2, 0}) {
    std::vector<std::pair<int, int>> told;
    bool shown = false;
    auto watcher = uitest::whenModal([&shown](QWidget* w) {
      shown = true;
      clickButton(w, "close");
    });
    ui::PrintJob job("pages", ui::PrintJob::Destination::Preview, "");
    for (int page = 1; page <= 4; ++page) {
      if (page > 1) job.newPage();
      job.text(300, 300, "page " + std::to_string(page), {"Tahoma", 12}, common::TextAlign::Left);
    }
    job.setPageProgress([&](int done, int total) {
      told.emplace_back(done, total);
      return done != stopAt;
    });
    EXPECT_TRUE(job.finish());
    // Deleting the watcher here stops one still waiting for a preview that never came, so it
    // cannot act during the next case.
    delete watcher.data();
    // The preview was closed, not printed, so nothing counts as printed in either case.
    EXPECT_FALSE(job.printed());
    EXPECT_EQ(shown, stopAt == 0) << stopAt;
    std::vector<std::pair<int, int>> expected;
    // For stopAt 2 this expects (1,4) and (2,4); for 0 it expects (1,4) through (4,4).
    for (int done = 1; done <= (stopAt ? stopAt : 4); ++done) expected.emplace_back(done, 4);
    EXPECT_EQ(told, expected) << stopAt;
  }
}

// Writing over a file is asked in Thai, No first: No leads back to the file chooser, Yes takes
// the file. The chooser itself shows no English (captions, tips, places, kinds).
TEST(SaveFile, WritingOverAFileIsAskedInThai) {
  testsupport::TempDir dir;
  const std::string pdf = dir.file("report.pdf");
  // An existing report.pdf makes the chooser ask about writing over it; the folder "older" gives
  // the chooser a row whose texts are checked as well.
  testsupport::writeFile(pdf, "%PDF");
  std::filesystem::create_directories(dir.file("older"));
  QStringList questions, english;
  std::vector<QString> defaults;
  int choosers = 0;
  // Held in a named std::function captured by reference, so the message box watcher can arm it
  // again for the second chooser.
  std::function<void(QFileDialog*)> inChooser = [&](QFileDialog* files) {
    // The texts are checked for English only in the first chooser.
    if (++choosers == 1) {
      // Matching whole words only, so an English word is caught wherever it stands in a shown
      // text.
      const QRegularExpression word("\\b(Computer|Folder|File|Back|Forward|Parent|Detail|List|Create|New|Look|Open|"
                                    "Save|Cancel|Name|Size|Type|Kind|Date|Modified|bytes|document|Dec)\\b");
      QStringList shown;
      for (QLabel* l : files->findChildren<QLabel*>()) shown << l->text();
      for (QAbstractButton* b : files->findChildren<QAbstractButton*>()) shown << b->text() << b->toolTip();
      // Header captions and every cell under each view's root are collected, which covers the
      // places, names, kinds and dates listed.
      for (QAbstractItemView* v : files->findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* m = v->model();
        for (int c = 0; c < m->columnCount(v->rootIndex()); ++c) shown << m->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < m->rowCount(v->rootIndex()); ++r)
          for (int c = 0; c < m->columnCount(v->rootIndex()); ++c)
            shown << m->index(r, c, v->rootIndex()).data().toString();
      }
      for (const QString& t : shown)
        if (t.contains(word)) english << t;
    }
    // Armed before Return is pressed below, because that key opens the question and blocks inside
    // the message box's loop until it is answered.
    whenModalIs<QMessageBox>(nullptr, [&](QMessageBox* box) {
      questions << box->text();
      defaults.push_back(box->defaultButton() ? box->defaultButton()->text() : QString());
      // Only the first question is answered No, after arming a watcher for the chooser it leads
      // back to; the second is answered Yes.
      const bool first = questions.size() == 1;
      if (first) whenModalIs<QFileDialog>(nullptr, inChooser);
      QTest::mouseClick(box->button(first ? QMessageBox::No : QMessageBox::Yes), Qt::LeftButton);
    });
    // Return accepts the name already in the field, report.pdf from the default path.
    QTest::keyClick(files->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
  };
  whenModalIs<QFileDialog>(nullptr, inChooser);
  const std::string chosen =
      ui::chooseSaveFile(nullptr, common::thai("  บันทึกเป็นแฟ้ม PDF"), pdf, common::thai("แฟ้ม PDF (*.pdf)"), "pdf");
  EXPECT_EQ(chosen, pdf);
  const QString asked = QString::fromUtf8("แฟ้ม report.pdf มีอยู่แล้ว ต้องการบันทึกทับหรือไม่");
  // Asked twice, once from each chooser.
  EXPECT_EQ(questions, (QStringList{asked, asked}));
  // Both times the default button is No, so Enter alone would not write over the file.
  EXPECT_EQ(defaults, (std::vector<QString>(2, QString::fromUtf8("ไม่ใช่"))));
  EXPECT_EQ(choosers, 2);
  EXPECT_TRUE(english.isEmpty()) << english.join(" | ").toStdString();
}

// A PDF whose write fails (a full disk, a failing drive) is reported, and neither it nor its
// temporary file is left; one written whole reads back.
TEST(PrintJobPdf, AFailedWriteLeavesNoFile) {
  struct Case {
    platform::IoOp op;
    platform::IoFault fault;
  } cases[] = {
      {platform::IoOp::Write, platform::IoFault::NoSpace},
      {platform::IoOp::Write, platform::IoFault::ShortWrite},
      {platform::IoOp::Sync, platform::IoFault::IoError},
      {platform::IoOp::Rename, platform::IoFault::NoSpace},
  };
  testsupport::TempDir dir;
  const std::string pdf = dir.file("receipt.pdf");
  // Each call builds a fresh one-page job, so each case starts with nothing written.
  auto job = [&pdf] {
    auto j = std::make_unique<ui::PrintJob>("receipt", ui::PrintJob::Destination::Pdf, pdf);
    j->text(300, 300, "Deposit 1,000.00", {"Tahoma", 12}, common::TextAlign::Left);
    return j;
  };
  for (const Case& c : cases) {
    platform::FailNth failing(c.op, 1, c.fault, "receipt.pdf", true);
    // The hook lasts for one case only, so the final job below runs with no fault.
    platform::ScopedFaultHook installed(failing);
    auto j = job();
    EXPECT_FALSE(j->finish()) << static_cast<int>(c.op);
    EXPECT_FALSE(j->printed());
    EXPECT_NE(j->errorText().find(pdf), std::string::npos) << j->errorText();
    EXPECT_TRUE(failing.fired());
    // An empty folder means neither the PDF nor any temporary file is left behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << static_cast<int>(c.op);
  }
  // With no hook installed, the same job completes and its text reads back.
  auto j = job();
  ASSERT_TRUE(j->finish()) << j->errorText();
  EXPECT_NE(platform::runProcess("pdftotext", {pdf, "-"}).output.find("Deposit 1,000.00"), std::string::npos);
}

// A completed ticket on the buy-in screen's table, shown as the screen shows it.
class PrintingTest : public uitest::YardScreenFixture {
 protected:
  void SetUp() override {
    // A printer whose name matches "Ticket" would make these tests print to it instead of driving
    // the choice dialog, so they are skipped there.
    if (!ui::namedPrinter("Ticket", ui::installedPrinters()).empty())
      GTEST_SKIP() << "this machine has a printer named Ticket";
    {
      // A separate workspace adds the completed ticket to the table opened Exclusive. Closing that
      // scope releases the table before openTransactionTables opens it below.
      Workspace other;
      Runtime keys(other, clock);
      WorkArea& w = dataTable(other, 1, "wdata1", OpenMode::Exclusive);
      // Both indexes are opened before append, so the new record is in them too.
      for (const char* index : {"wdata12.ntx", "wdata13.ntx"}) w.openIndex(dir.file(std::string("yard/data/") + index));
      w.append();
      for (const auto& [field, value] : std::vector<std::pair<const char*, Value>>{
               {"STAT", Value::text("2")}, {"TICKET", Value::text("000001")}, {"TRUCK", Value::text("KB 1234")},
               {"COMPANY", Value::text("M01")}, {"PRODUCT", Value::text("P01")}, {"WIN", Value::number(15000)},
               {"WOUT", Value::number(5200)}, {"PRICE", Value::number(4500)}})
        w.put(field, value);
    }
    ASSERT_TRUE(weighing::openTransactionTables(rt, access, 1));
    // The screen's record pointer is set to the added ticket, which is then shown as the screen
    // shows it.
    ws.current().goTop();
    weighing::showRecord(rt, 1);
  }
  // -layout keeps the printed columns on their lines, so each value can be found as it was drawn.
  std::string pdfText(const std::string& pdf) { return platform::runProcess("pdftotext", {"-layout", pdf, "-"}).output; }
};

// After the beep, "PDF file" and a name typed into the file chooser; the preview opens at the
// page's width, and its print writes the ticket to that file.
TEST_F(PrintingTest, APdfFileChosenIsWrittenWhenThePreviewPrints) {
  const std::string pdf = dir.file("tickets/today");  // no extension: ".pdf" is added
  // The folder must exist for the file chooser to accept a name inside it.
  std::filesystem::create_directories(dir.file("tickets"));
  QString saveCaption;
  // CustomZoom starts as a mode other than FitToWidth, so the check below shows the preview set
  // its own.
  QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
  QString printCaption;
  whenModalIs<QDialog>("printerChoice", [&](QDialog* chooser) {
    // Both watchers are armed before OK opens the file chooser; each waits for its own kind of
    // window, so they fire in the order the windows come.
    whenModalIs<QFileDialog>(nullptr, [&](QFileDialog* files) {
      saveCaption = files->labelText(QFileDialog::Accept);
      auto* name = files->findChild<QLineEdit*>("fileNameEdit");
      // The field holds a suggested name, so it is selected and typed over.
      name->selectAll();
      QTest::keyClicks(name, QString::fromStdString(pdf));
      QTest::keyClick(name, Qt::Key_Return);
    });
    whenModalIs<QDialog>("printPreview", [&](QDialog* preview) {
      zoom = preview->findChild<QPrintPreviewWidget*>("pages")->zoomMode();
      printCaption = preview->findChild<QPushButton*>("print")->text();
      clickButton(preview, "print");
    });
    auto* list = chooser->findChild<QListWidget*>("printers");
    clickRow(list, list->count() - 1);
    clickButton(chooser, "ok");
  });
  // PROPRN goes through the beep, the choice, the file chooser and the preview, and returns true
  // only when the preview printed.
  EXPECT_TRUE(weighing::screens::PROPRN(context, "Ticket12"));
  ASSERT_FALSE(ui.said.empty());
  EXPECT_EQ(ui.said.front().kind, "beep");
  EXPECT_EQ(saveCaption, QString::fromUtf8("&บันทึก"));
  EXPECT_EQ(zoom, QPrintPreviewWidget::FitToWidth);
  EXPECT_EQ(printCaption, QString::fromUtf8("พิมพ์"));
  ASSERT_TRUE(std::filesystem::exists(pdf + ".pdf"));
  const std::string text = pdfText(pdf + ".pdf");
  // The weights appear with thousands separators, as the screen shows them.
  for (const char* expected : {"KB 1234", "15,000", "5,200"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// Escape or Cancel in the chooser, a file chooser cancelled and then the chooser, or the preview
// closed: nothing is printed and no file is written.
TEST_F(PrintingTest, NothingPrintsWithoutAChoice) {
  const std::string pdf = dir.file("never.pdf");
  const std::function<void(QDialog*)> ways[] = {
      [](QDialog* chooser) { QTest::keyClick(chooser->focusWidget(), Qt::Key_Escape); },
      [](QDialog* chooser) { clickButton(chooser, "cancel"); },
      [pdf](QDialog* chooser) {
        whenModalIs<QFileDialog>(nullptr, [pdf](QFileDialog* files) {
          QTest::keyClicks(files->findChild<QLineEdit*>("fileNameEdit"), QString::fromStdString(pdf));
          // A name was typed but not taken: Escape leaves the file chooser without a file.
          QTest::keyClick(files->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Escape);
          // Back in the choice, which is cancelled in turn.
          whenModalIs<QDialog>("printerChoice", [](QDialog* again) { clickButton(again, "cancel"); });
        });
        auto* list = chooser->findChild<QListWidget*>("printers");
        clickRow(list, list->count() - 1);
        clickButton(chooser, "ok");
      },
      [pdf](QDialog* chooser) {
        // Here the file is named and the preview opens, but it is closed instead of printed.
        whenModalIs<QFileDialog>(nullptr, [pdf](QFileDialog* files) {
          auto* name = files->findChild<QLineEdit*>("fileNameEdit");
          name->selectAll();
          QTest::keyClicks(name, QString::fromStdString(pdf));
          QTest::keyClick(name, Qt::Key_Return);
        });
        whenModalIs<QDialog>("printPreview", [](QDialog* preview) { clickButton(preview, "close"); });
        auto* list = chooser->findChild<QListWidget*>("printers");
        clickRow(list, list->count() - 1);
        clickButton(chooser, "ok");
      },
  };
  int way = 0;
  for (const auto& act : ways) {
    // A fresh watcher for each way, since each one stops after its first match.
    whenModalIs<QDialog>("printerChoice", act);
    EXPECT_FALSE(weighing::screens::PROPRN(context, "Ticket12")) << way;
    EXPECT_FALSE(std::filesystem::exists(pdf)) << way;
    // No dialog may be left open, so the next way starts from the screen alone.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << way;
    ++way;
  }
}

}  // namespace
