// The report operation as the operator meets it: the report chosen in the selection dialog (a
// double click, Enter, OK; the search over code and name), the range dialog of its form with the
// code lookup, the printer choice and the preview, and Cancel before and during a run. The
// installation is a new one with its shipped reports and two completed buy-in weighings of today.
#include "reports/screens/report_screen.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "accounts/business_day.h"
#include "common/program_functions.h"
#include "platform/process.h"
#include "ui/printer_choice.h"
#include "ui/yard_screen_fixture.h"
#include "xbase/value_text.h"

namespace {

using namespace xbase;
using uitest::clickOn;
using uitest::press;

std::string said(const testsupport::ScriptedOperator::Said& s) { return cp874ToUtf8(s.text); }

class ReportScreenTest : public uitest::YardScreenFixture {
 protected:
  void SetUp() override {
    if (!ui::namedPrinter("Report", ui::installedPrinters()).empty())
      GTEST_SKIP() << "this machine has a printer named Report";
    today = accounts::calendarToday(rt);
    Workspace other;
    Runtime keys(other, clock);
    WorkArea& w = dataTable(other, 1, "wdata1", OpenMode::Exclusive);
    for (const char* index : {"wdata12.ntx", "wdata13.ntx"}) w.openIndex(dir.file(std::string("yard/data/") + index));
    for (const auto& [ticket, plate, out] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"000001", "KB 1234", "09:15"}, {"000002", "KB 5678", "10:40"}}) {
      w.append();
      for (const auto& [field, value] : std::vector<std::pair<const char*, Value>>{
               {"STAT", Value::text("2")}, {"TICKET", Value::text(ticket)}, {"TRUCK", Value::text(plate)},
               {"COMPANY", Value::text("M01")}, {"FARMER", Value::text("F01")}, {"PRODUCT", Value::text("P01")},
               {"WIN", Value::number(15000)}, {"WOUT", Value::number(5200)}, {"PRICE", Value::number(4500)},
               {"DAYIN", Value::date(today)}, {"TMIN", Value::text("08:00")}, {"DAYOUT", Value::date(today)},
               {"TMOUT", Value::text(out)}})
        w.put(field, value);
    }
  }
  void TearDown() override {
    for (QPointer<QTimer>& t : watchers) delete t.data();
  }

  bool anyTableOpen() {
    for (int area = 1; area <= 255; ++area)
      if (ws.area(area).isOpen()) return true;
    return false;
  }
  std::string currentReport() {
    WorkArea* list = ws.find("Replist");
    if (!list || !list->isOpen() || list->eof()) return {};
    std::string code = list->get("CODE").asText();
    code.erase(code.find_last_not_of(' ') + 1);
    return code;
  }
  bool told(const char* text) {
    for (const auto& s : ui.said)
      if (said(s) == text) return true;
    return false;
  }
  static std::string pdfText(const std::string& pdf) {
    return platform::runProcess("pdftotext", {"-layout", pdf, "-"}).output;
  }

  // The selection dialog's row of a report code.
  static QRect rowOf(QWidget* select, const char* code) {
    auto* view = select->findChild<QTableView*>("reports");
    for (int row = 0; row < view->model()->rowCount(); ++row)
      if (view->model()->index(row, 0).data().toString().trimmed() == code)
        return view->visualRect(view->model()->index(row, 1));
    ADD_FAILURE() << "no row " << code;
    return {};
  }

  // As uitest::whenModalWhere; a window that never comes leaves no watcher for the next test.
  void when(std::function<bool(QWidget*)> is, std::function<void(QWidget*)> act) {
    watchers.push_back(uitest::whenModalWhere(std::move(is), std::move(act)));
  }

  enum class Way { DoubleClick, Enter, OkButton };
  // Once the selection dialog is up, chooses the report as an operator does.
  void whenSelecting(const char* code, Way way) {
    when(uitest::named("reportSelect"), [this, code, way](QWidget* select) {
      uitest::expectSoundLayout(select);
      QWidget* rows = select->findChild<QTableView*>("reports")->viewport();
      const QPoint at = rowOf(select, code).center();
      if (way == Way::DoubleClick) {
        // A double click begins as a click.
        QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(rows, Qt::LeftButton, Qt::NoModifier, at);
      } else {
        QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(currentReport(), code);
        if (way == Way::Enter) press(Qt::Key_Return);
        else clickOn(select, "ok");
      }
    });
  }
  // Once the range dialog is up, hands it to act.
  void whenRange(std::function<void(QWidget*)> act) {
    when(uitest::named("reportRange"), [act](QWidget* range) {
      uitest::expectSoundLayout(range);
      act(range);
    });
  }
  // The printer choice, where no printer is named Report, answered with a PDF file.
  void choosePdf(const std::string& pdf) {
    when(uitest::named("printerChoice"), [this, pdf](QWidget* chooser) {
      when([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                             [pdf](QWidget* files) {
                               auto* name = files->findChild<QLineEdit*>("fileNameEdit");
                               name->selectAll();
                               QTest::keyClicks(name, QString::fromStdString(pdf));
                               QTest::keyClick(name, Qt::Key_Return);
                             });
      auto* list = chooser->findChild<QListWidget*>("printers");
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                        list->visualItemRect(list->item(list->count() - 1)).center());
      clickOn(chooser, "ok");
    });
  }
  // Watches for the preview; print: print it (else close it).
  void whenPreview(bool print) {
    when(uitest::named("printPreview"), [this, print](QWidget* w) {
      previews.push_back(w->windowTitle());
      clickOn(w, print ? "print" : "close");
    });
  }

  JulianDay today = kEmptyDate;
  reports::screens::ReportScreenContext reporting{screen, {}};
  std::vector<QPointer<QTimer>> watchers;
  std::vector<QString> previews;
};

// A double click on a row, Enter, or OK choose the report; its form's range dialog opens with its
// caption and the first and last code of the form's table, the dates today; Cancel closes it and
// every table.
TEST_F(ReportScreenTest, AChosenReportOpensTheRangeDialogOfItsForm) {
  struct Case {
    const char* code;
    Way way;
    const char* caption;
    const char* code1;
    bool dates;
  } cases[] = {
      {"TRN201", Way::DoubleClick, "รหัสพ่อค้า", "M01", true},
      {"COD01", Way::Enter, "รหัส", "F01", false},
      {"COD05", Way::OkButton, "รหัส", "P01", false},
  };
  for (const Case& c : cases) {
    QString title;
    QStringList labels;
    QString from, to, fromDay;
    whenSelecting(c.code, c.way);
    whenRange([&](QWidget* range) {
      title = range->windowTitle();
      for (QLabel* l : range->findChildren<QLabel*>()) labels << l->text();
      from = range->findChild<QLineEdit*>("fromCode")->text();
      to = range->findChild<QLineEdit*>("toCode")->text();
      if (auto* day = range->findChild<QLineEdit*>("fromDay")) fromDay = day->text();
      clickOn(range, "cancel");
    });
    reports::screens::REPORT(reporting);
    EXPECT_EQ(title, QString::fromUtf8("  ส่วนการจัดทำรายงาน")) << c.code;
    EXPECT_TRUE(labels.contains(QString::fromUtf8(c.caption))) << c.code << " " << labels.join('|').toStdString();
    EXPECT_EQ(labels.contains(QString::fromUtf8("วันที่")), c.dates) << c.code;
    EXPECT_EQ(from.trimmed(), c.code1) << c.code;
    EXPECT_EQ(to.trimmed(), c.code1) << c.code;
    EXPECT_EQ(fromDay.toStdString(), c.dates ? dateToText(today) : std::string()) << c.code;
    EXPECT_FALSE(anyTableOpen()) << c.code;
    EXPECT_TRUE(ui.said.empty()) << c.code << " " << said(ui.said.front());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// The list comes with sound cue 4 and shows code and name, a deleted report in red; the search
// runs over code and name from the row after the current one, without regard to case, and a miss
// says so and stays. Escape chooses nothing and closes every table.
TEST_F(ReportScreenTest, TheSelectionListAndItsSearch) {
  const std::string cue = common::soundCuePath(rt, station.services(), 4, "TSound");
  std::filesystem::create_directories(std::filesystem::path(cue).parent_path());
  testsupport::writeFile(cue, "RIFF");
  {
    Workspace other;
    Runtime keys(other, clock);
    WorkArea& list = other.area(1);
    list.use(dir.file("yard/tables/replist.dbf"), OpenMode::Exclusive);
    list.goTo(8);  // COD02 in file order
    list.setDeleted(true);
  }
  QString title;
  QStringList headers;
  std::vector<std::string> found;
  bool redRow = false, blackRow = true;
  int rows = 0;
  bool rangeShown = false;
  when(uitest::named("reportSelect"), [&](QWidget* select) {
    uitest::expectSoundLayout(select);
    title = select->windowTitle();
    auto* view = select->findChild<QTableView*>("reports");
    rows = view->model()->rowCount();
    for (int c = 0; c < view->model()->columnCount(); ++c)
      headers << view->model()->headerData(c, Qt::Horizontal).toString().trimmed();
    for (int r = 0; r < rows; ++r) {
      const QColor ink = view->model()->index(r, 0).data(Qt::ForegroundRole).value<QBrush>().color();
      if (view->model()->index(r, 0).data().toString().trimmed() == "COD02") redRow = ink == QColor(255, 0, 0);
      else blackRow = blackRow && ink == QColor(0, 0, 0);
    }
    found.push_back(currentReport());
    for (const char* text : {"cod", "cod", "ใบแจ้ง", "trn2", "cod"}) {
      uitest::fillIn(select, "text", text);
      clickOn(select, "find");
      found.push_back(currentReport());
    }
    clickOn(select, "bottom");
    found.push_back(currentReport());
    press(Qt::Key_Escape);
  });
  whenRange([&](QWidget* range) {
    rangeShown = true;
    clickOn(range, "cancel");
  });
  reports::screens::REPORT(reporting);
  EXPECT_EQ(title, QString::fromUtf8("  กรุณาเลือกรายงานที่ต้องการ"));
  ASSERT_EQ(sound.played.size(), 1u);
  EXPECT_EQ(sound.played[0].path, cue);
  EXPECT_EQ(headers, (QStringList{QString::fromUtf8("รหัสรายงาน"), QString::fromUtf8("ชื่อรายงาน")}));
  EXPECT_EQ(rows, 10);
  EXPECT_TRUE(redRow);
  EXPECT_TRUE(blackRow);
  EXPECT_EQ(found, (std::vector<std::string>{"COD01", "COD02", "COD05", "STA1", "TRN201", "TRN201", "TRN206"}));
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_EQ(said(ui.said[0]), "ไม่พบข้อความที่ระบุ");
  EXPECT_FALSE(rangeShown);
  EXPECT_FALSE(anyTableOpen());
}

// A merchant code not in the merchant table opens the lookup; closed without a choice, the
// field keeps the focus and the range dialog stays. A code of the table is taken at once.
TEST_F(ReportScreenTest, ACodeOutsideItsTableIsRefusedByTheLookup) {
  int lookups = 0;
  std::string focusAfterRefusal, focusAfterCode;
  QString typed;
  whenSelecting("TRN201", Way::Enter);
  whenRange([&](QWidget* range) {
    uitest::fillIn(range, "fromCode", "zz9");
    typed = range->findChild<QLineEdit*>("fromCode")->text();
    when([range](QWidget* w) { return w != range; }, [&](QWidget*) {
      ++lookups;
      press(Qt::Key_Escape);
    });
    press(Qt::Key_Tab);
    focusAfterRefusal = uitest::focused();
    uitest::fillIn(range, "fromCode", "m01");
    press(Qt::Key_Tab);
    focusAfterCode = uitest::focused();
    clickOn(range, "cancel");
  });
  reports::screens::REPORT(reporting);
  EXPECT_EQ(typed, "ZZ9");  // "@!": upper case as typed
  EXPECT_EQ(lookups, 1);
  EXPECT_EQ(focusAfterRefusal, "fromCode");
  EXPECT_EQ(focusAfterCode, "toCode");
  EXPECT_FALSE(anyTableOpen());
}

// A day that does not exist, an empty day, or a code left empty after the lookup is told, when
// the field is left and again at OK, and the field keeps the focus; no printer is asked for.
TEST_F(ReportScreenTest, ARangeFieldRefusedIsToldAndKeepsTheFocus) {
  struct Case {
    const char* code;
    const char* field;
    const char* typed;
    bool tabFirst;
    const char* message;
  } cases[] = {
      {"TRN201", "fromDay", "31/02/2026", true, "กรุณาระบุวันที่ให้ถูกต้อง"},
      {"TRN201", "toDay", "", false, "กรุณาระบุวันที่ให้ถูกต้อง"},
      {"COD01", "fromCode", "", true, "กรุณาระบุรหัส"},
  };
  for (const Case& c : cases) {
    ui.said.clear();
    std::vector<std::string> focus;
    int lookups = 0;
    bool chooserShown = false;
    std::function<void()> closeLookups;
    whenSelecting(c.code, Way::Enter);
    whenRange([&](QWidget* range) {
      uitest::fillIn(range, c.field, c.typed);
      if (!*c.typed) press(Qt::Key_Delete);
      // An empty code opens the lookup whenever the field is left, closed here without a choice.
      closeLookups = [&, range] {
        when([range](QWidget* w) { return w != range && w->objectName() != "printerChoice"; }, [&](QWidget*) {
          ++lookups;
          closeLookups();
          press(Qt::Key_Escape);
        });
      };
      closeLookups();
      if (c.tabFirst) {
        press(Qt::Key_Tab);
        focus.push_back(uitest::focused());
      }
      when(uitest::named("printerChoice"), [&](QWidget* chooser) {
        chooserShown = true;
        clickOn(chooser, "cancel");
      });
      clickOn(range, "ok");
      focus.push_back(uitest::focused());
      clickOn(range, "cancel");
    });
    reports::screens::REPORT(reporting);
    std::vector<std::string> messages;
    for (const auto& s : ui.said) messages.push_back(said(s));
    EXPECT_EQ(messages, std::vector<std::string>(c.tabFirst ? 2 : 1, c.message)) << c.field;
    EXPECT_EQ(focus, std::vector<std::string>(c.tabFirst ? 2 : 1, c.field)) << c.field;
    EXPECT_EQ(lookups, std::string(c.field) == "fromCode" ? 2 : 0) << c.field;  // left by Tab, then for OK
    EXPECT_FALSE(chooserShown) << c.field;
    EXPECT_FALSE(anyTableOpen()) << c.field;
    for (QPointer<QTimer>& t : watchers) delete t.data();
    watchers.clear();
  }
}

// OK, where no printer is named Report: a beep, the choice of a PDF file, the pages in the
// preview, and its print writes them to the file; every table is closed afterwards.
TEST_F(ReportScreenTest, OkPrintsTheReportThroughThePreview) {
  struct Case {
    const char* code;
    std::vector<const char*> texts;
  } cases[] = {
      {"TRN201", {"รายงานรับซื้อเข้าประจำวัน", "000001", "KB 1234", "KB 5678", "9,800", "44,100.00"}},
      {"COD02", {"รายชื่อพ่อค้า", "M01", "ร้านเจริญ"}},
  };
  for (const Case& c : cases) {
    ui.said.clear();
    previews.clear();
    const std::string pdf = dir.file(std::string(c.code) + ".pdf");
    whenSelecting(c.code, Way::Enter);
    whenRange([&](QWidget* range) {
      choosePdf(pdf);
      whenPreview(true);
      clickOn(range, "ok");
    });
    reports::screens::REPORT(reporting);
    ASSERT_FALSE(ui.said.empty()) << c.code;
    EXPECT_EQ(ui.said.front().kind, "beep") << c.code;
    EXPECT_EQ(previews.size(), 1u) << c.code;
    ASSERT_TRUE(std::filesystem::exists(pdf)) << c.code;
    const std::string text = pdfText(pdf);
    for (const char* expected : c.texts) EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_FALSE(anyTableOpen()) << c.code;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// A range without records: the engine's message, no preview, no file.
TEST_F(ReportScreenTest, AnEmptyRangeShowsNoPreview) {
  const std::string pdf = dir.file("empty.pdf");
  whenSelecting("TRN201", Way::DoubleClick);
  whenRange([&](QWidget* range) {
    for (const char* field : {"fromDay", "toDay"}) uitest::fillIn(range, field, "01/02/2001");
    choosePdf(pdf);
    whenPreview(false);
    clickOn(range, "ok");
  });
  reports::screens::REPORT(reporting);
  EXPECT_TRUE(told("ไม่มีข้อมูลตามรายการที่ระบุ"));
  EXPECT_TRUE(previews.empty());
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_FALSE(anyTableOpen());
}

// Cancel in the range dialog, before the run or while the meter moves: nothing is printed, no
// preview comes, and every table is closed.
TEST_F(ReportScreenTest, CancelPrintsNothingAndClosesEveryTable) {
  for (const bool duringRun : {false, true}) {
    ui.said.clear();
    previews.clear();
    const std::string pdf = dir.file(duringRun ? "during.pdf" : "before.pdf");
    int meterAtCancel = -1;
    whenSelecting("TRN201", Way::Enter);
    whenRange([&](QWidget* range) {
      if (!duringRun) {
        clickOn(range, "cancel");
        return;
      }
      auto* meter = range->findChild<QProgressBar*>("meter");
      QObject::connect(meter, &QProgressBar::valueChanged, range, [&meterAtCancel, range](int value) {
        if (meterAtCancel >= 0 || value <= 0 || value >= 100) return;
        meterAtCancel = value;
        QTest::mouseClick(range->findChild<QPushButton*>("cancel"), Qt::LeftButton);
      });
      choosePdf(pdf);
      whenPreview(true);
      clickOn(range, "ok");
    });
    reports::screens::REPORT(reporting);
    EXPECT_EQ(meterAtCancel, duringRun ? 50 : -1);
    EXPECT_TRUE(previews.empty()) << duringRun;
    EXPECT_FALSE(std::filesystem::exists(pdf)) << duringRun;
    EXPECT_FALSE(told("ไม่มีข้อมูลตามรายการที่ระบุ")) << duringRun;
    EXPECT_FALSE(anyTableOpen()) << duringRun;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// After the last record the preview's pages are drawn: the meter starts again for them, and
// Cancel then still stops: no preview, nothing printed, every table closed.
TEST_F(ReportScreenTest, CancelWhileThePreviewPagesAreDrawn) {
  const std::string pdf = dir.file("pages.pdf");
  int highest = 0;
  bool cancelled = false;
  whenSelecting("TRN201", Way::Enter);
  whenRange([&](QWidget* range) {
    auto* meter = range->findChild<QProgressBar*>("meter");
    QObject::connect(meter, &QProgressBar::valueChanged, range, [&, range](int value) {
      highest = std::max(highest, value);
      if (cancelled || value >= highest) return;
      cancelled = true;  // the meter started again: the pages are being drawn
      QTest::mouseClick(range->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    });
    choosePdf(pdf);
    whenPreview(true);
    clickOn(range, "ok");
  });
  reports::screens::REPORT(reporting);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(highest, 100);
  EXPECT_TRUE(previews.empty());
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_FALSE(anyTableOpen());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The period closing a report needs runs before the list; when it does not run (the operator
// stopped it, it failed), no report is offered: its figures would be stale.
TEST_F(ReportScreenTest, TheClosingComesFirst) {
  for (const bool closed : {false, true}) {
    std::vector<std::string> steps;
    reporting.closeFirst = [&] {
      steps.push_back("closing");
      EXPECT_FALSE(anyTableOpen());
      return closed;
    };
    when(uitest::named("reportSelect"), [&](QWidget*) {
      steps.push_back("list");
      press(Qt::Key_Escape);
    });
    reports::screens::REPORT(reporting);
    EXPECT_EQ(steps, (closed ? std::vector<std::string>{"closing", "list"} : std::vector<std::string>{"closing"}));
    EXPECT_FALSE(anyTableOpen());
    for (QPointer<QTimer>& t : watchers) delete t.data();
    watchers.clear();
  }
}

}  // namespace
