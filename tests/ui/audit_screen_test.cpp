// The audit list as the operator uses it: the browse over the audit trail, the buttons by mouse,
// the search typed in, the range dialog of export, purge and print, the file and printer
// choices and the preview.
#include "storage/screens/audit_list_screen.h"
#include "storage/screens/audit_range_dialog.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <sstream>

#include "common/thai_text.h"
#include "platform/process.h"
#include "ui/printer_choice.h"
#include "ui/qt_text.h"
#include "ui/yard_screen_fixture.h"
#include "xbase/date.h"
#include "xbase/value_text.h"

namespace {

using common::thai;
using uitest::clickOn;
using uitest::press;
using xbase::JulianDay;
using xbase::OpenMode;
using xbase::Runtime;
using xbase::Value;
using xbase::WorkArea;
using xbase::Workspace;

// Three entries: a changed weigh-in two days ago, a deposit's remark and a price today.
class AuditScreenTest : public uitest::YardScreenFixture {
 protected:
  void SetUp() override {
    if (!ui::namedPrinter("Report", ui::installedPrinters()).empty())
      GTEST_SKIP() << "this machine has a printer named Report";
    const platform::LocalTime now = clock.now();
    today = xbase::julianFromYmd(now.year, now.month, now.day);
    Workspace other;
    Runtime keys(other, clock);
    WorkArea& a = dataTable(other, 1, "audit", OpenMode::Exclusive);
    const struct {
      JulianDay day;
      const char* time;
      const char* ticket;
      const char* descrip;
      const char* oldData;
      const char* newData;
    } entries[] = {
        {today - 2, "09:15:30", "1-000123", "น้ำหนักชั่งเข้า", "12500", "12350"},
        {today, "10:00:00", "7-000009", "หมายเหตุ 1", "cash", "bank"},
        {today, "11:00:00", "1-000124", "ราคา", "      4.50", "      4.75"},
    };
    for (const auto& e : entries) {
      a.append();
      a.put("DATE", Value::date(e.day));
      a.put("TIME", Value::text(e.time));
      a.put("TICKET", Value::text(e.ticket));
      a.put("STAFF", Value::text("ADMIN"));
      a.put("DESCRIP", Value::text(thai(e.descrip)));
      a.put("OLDDATA", Value::text(e.oldData));
      a.put("NEWDATA", Value::text(e.newData));
    }
  }
  void TearDown() override {
    for (QPointer<QTimer>& t : watchers) delete t.data();
  }
  void when(std::function<bool(QWidget*)> is, std::function<void(QWidget*)> act) {
    watchers.push_back(uitest::whenModalWhere(std::move(is), std::move(act)));
  }
  // The list at a level; act works in it and closes it.
  void inList(int level, std::function<void(QWidget*)> act) {
    when(uitest::named("auditList"), [act](QWidget* list) {
      uitest::expectSoundLayout(list);
      act(list);
    });
    storage::screens::AUDITLIST(screen, level);
  }
  // The range dialog answered with OK: the days typed (dd/mm/yyyy) unless left at today.
  void whenRange(std::string from = {}, std::function<void()> then = {}) {
    // The day is kept by the watcher: the caller's text may be gone when the dialog comes.
    when(uitest::named("auditRange"), [from, then](QWidget* range) {
      uitest::expectSoundLayout(range);
      if (!from.empty()) uitest::fillIn(range, "from", from.c_str());
      if (then) then();
      clickOn(range, "ok");
    });
  }
  static QTableView* view(QWidget* list) { return list->findChild<QTableView*>("browse"); }
  static std::string cell(QWidget* list, int row, int column) {
    return view(list)->model()->index(row, column).data().toString().trimmed().toStdString();
  }
  static int currentRow(QWidget* list) { return view(list)->currentIndex().row(); }
  bool told(const char* text) const {
    for (const auto& s : ui.said)
      if (s.text == thai(text)) return true;
    return false;
  }
  std::string dayText(JulianDay d) const { return xbase::dateToText(d); }
  bool anyTableOpen() {
    for (int area = 1; area <= 255; ++area)
      if (ws.area(area).isOpen()) return true;
    return false;
  }

  JulianDay today = xbase::kEmptyDate;
  std::vector<QPointer<QTimer>> watchers;
};

// The browse lists the entries oldest first as written ("12500", "12350"); the buttons and the
// browse carry their message-bar texts; below level 6 export and purge are disabled, the rest
// works; the table is closed with the list.
TEST_F(AuditScreenTest, TheListShowsTheEntriesAndLevel5CannotExportOrPurge) {
  inList(5, [&](QWidget* list) {
    EXPECT_EQ(list->windowTitle().toStdString(), "  บันทึกการแก้ไขข้อมูลการชั่ง");
    EXPECT_EQ(cell(list, 0, 0), dayText(today - 2));
    EXPECT_EQ(cell(list, 0, 2), "1-000123");
    EXPECT_EQ(cell(list, 0, 5), "12500");
    EXPECT_EQ(cell(list, 0, 6), "12350");
    EXPECT_EQ(currentRow(list), 0);
    const struct {
      const char* name;
      const char* tip;
      bool enabled;
    } buttons[] = {{"top", "ไปยังตำแหน่งข้อมูลแรกสุด", true},
                   {"bottom", "ไปยังตำแหน่งข้อมูลหลังสุด", true},
                   {"print", "ส่วนการพิมพ์รายงานการแก้ไขข้อมูล", true},
                   {"export", "ทำสำเนาการบันทึกข้อมูลการแก้ไข", false},
                   {"purge", "ทำการลบบันทึกข้อมูลการแก้ไข", false},
                   {"close", "ออกจากส่วนบันทึกข้อมูลการแก้ไข", true},
                   {"find", "ส่วนทำการค้นหาข้อมูลบันทึกการแก้ไขข้อมูล", true}};
    for (const auto& b : buttons) {
      auto* button = list->findChild<QPushButton*>(b.name);
      ASSERT_NE(button, nullptr) << b.name;
      EXPECT_EQ(button->statusTip().toStdString(), b.tip) << b.name;
      EXPECT_EQ(button->isEnabled(), b.enabled) << b.name;
    }
    EXPECT_EQ(view(list)->statusTip().toStdString(), "รายการบันทึกการแก้ไขข้อมูล");
    clickOn(list, "bottom");
    EXPECT_EQ(currentRow(list), 2);
    clickOn(list, "top");
    EXPECT_EQ(currentRow(list), 0);
    clickOn(list, "close");
  });
  EXPECT_FALSE(anyTableOpen());
}

// The search typed in goes on from the current entry; a miss tells so and stays; focus returns
// to the browse.
TEST_F(AuditScreenTest, SearchFromTheCurrentEntry) {
  inList(9, [&](QWidget* list) {
    uitest::fillIn(list, "search", "bank");
    clickOn(list, "find");
    EXPECT_EQ(currentRow(list), 1);
    EXPECT_EQ(uitest::focused(), "browse");
    clickOn(list, "find");  // no second "bank" after it
    EXPECT_EQ(currentRow(list), 1);
    EXPECT_TRUE(told("ไม่พบข้อมูลตามที่ระบุ !"));
    press(Qt::Key_Escape);
  });
  EXPECT_FALSE(anyTableOpen());
}

// Export: today's range (the default), the file chosen in the file dialog, the entries written.
TEST_F(AuditScreenTest, ExportWritesTheRangeToTheChosenFile) {
  const std::string file = dir.file("today.txt");
  inList(9, [&](QWidget* list) {
    whenRange({}, [&] {
      when([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; }, [file](QWidget* files) {
        EXPECT_EQ(files->windowTitle().toStdString(), "บันทึกเป็นแฟ้มข้อมูล ?");
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        name->selectAll();
        QTest::keyClicks(name, QString::fromStdString(file));
        QTest::keyClick(name, Qt::Key_Return);
      });
    });
    clickOn(list, "export");
    clickOn(list, "close");
  });
  EXPECT_TRUE(told("ทำสำเนาบันทึกการแก้ไขแล้ว !"));
  const std::string text = testsupport::readFile(file);
  EXPECT_EQ(text.find("1-000123"), std::string::npos) << text;
  EXPECT_NE(text.find("\"7-000009\",\"ADMIN\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"1-000124\""), std::string::npos) << text;
}

// Purge of today: the question confirmed, today's entries gone, the browse at the first entry.
TEST_F(AuditScreenTest, PurgeRemovesTheRangeAndShowsTheRest) {
  ui.answers = {true};
  inList(9, [&](QWidget* list) {
    clickOn(list, "bottom");
    whenRange();
    clickOn(list, "purge");
    EXPECT_TRUE(told("ทำการลบบันทึกข้อมูลการแก้ไขแล้ว !"));
    EXPECT_EQ(view(list)->model()->rowCount(), 1);
    EXPECT_EQ(cell(list, 0, 2), "1-000123");
    EXPECT_EQ(currentRow(list), 0);
    clickOn(list, "close");
  });
  EXPECT_FALSE(anyTableOpen());
}

// Print: the range typed, the printer choice answered with a PDF file, the preview printed: the
// title with the range, the cells, the table text 8 points high.
TEST_F(AuditScreenTest, PrintGoesThroughThePreviewToAPdf) {
  const std::string pdf = dir.file("audit.pdf");
  int previews = 0;
  QString previewTitle;
  inList(5, [&](QWidget* list) {
    whenRange(dayText(today - 2), [&] {
      when(uitest::named("printerChoice"), [&](QWidget* chooser) {
        when([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; }, [pdf](QWidget* files) {
          auto* name = files->findChild<QLineEdit*>("fileNameEdit");
          name->selectAll();
          QTest::keyClicks(name, QString::fromStdString(pdf));
          QTest::keyClick(name, Qt::Key_Return);
        });
        auto* printers = chooser->findChild<QListWidget*>("printers");
        QTest::mouseClick(printers->viewport(), Qt::LeftButton, Qt::NoModifier,
                          printers->visualItemRect(printers->item(printers->count() - 1)).center());
        clickOn(chooser, "ok");
      });
      when(uitest::named("printPreview"), [&](QWidget* preview) {
        ++previews;
        previewTitle = preview->windowTitle();
        clickOn(preview, "print");
      });
    });
    clickOn(list, "print");
    EXPECT_EQ(currentRow(list), 0);
    clickOn(list, "close");
  });
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(previewTitle, QString::fromUtf8("รายงานบันทึกการแก้ไขข้อมูล"));
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string text = platform::runProcess("pdftotext", {pdf, "-"}).output;
  EXPECT_NE(text.find("รายงานบันทึกการแก้ไขข้อมูล ช่วงวันที่ " + dayText(today - 2) + " ถึง " + dayText(today)),
            std::string::npos)
      << text;
  for (const char* cell : {"12500", "12350", "7-000009", "bank"}) EXPECT_NE(text.find(cell), std::string::npos) << cell;
  // The words' boxes: "12500" in the table font, 8 points (the default -10 x print factor 2.0),
  // not the 4 points of the size without the factor. A box holds the face's ascent and descent,
  // about 1.7 times the size.
  const std::string boxes = platform::runProcess("pdftotext", {"-bbox", pdf, "-"}).output;
  const size_t word = boxes.find(">12500<");
  ASSERT_NE(word, std::string::npos) << boxes;
  const size_t start = boxes.rfind("<word", word);
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  ASSERT_EQ(std::sscanf(boxes.c_str() + start, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &xMin, &yMin,
                        &xMax, &yMax),
            4);
  EXPECT_GT(yMax - yMin, 8 * 1.4);
  EXPECT_LT(yMax - yMin, 8 * 2.0);
}

// A day that does not exist or an empty one is refused with a message, when the field is left and
// again at OK, and the field keeps the focus; the dialog stays until both days are right.
TEST_F(AuditScreenTest, TheRangeRefusesADayThatDoesNotExistWithAMessage) {
  struct Case {
    const char* field;
    const char* typed;
    bool tabFirst;
  } cases[] = {
      {"from", "31/02/2026", true},
      {"from", "29/02/2026", false},
      {"to", "", false},
  };
  for (const Case& c : cases) {
    ui.said.clear();
    std::vector<std::string> messages, focus;
    when(uitest::named("auditRange"), [&](QWidget* range) {
      uitest::fillIn(range, c.field, c.typed);
      if (!*c.typed) press(Qt::Key_Delete);
      if (c.tabFirst) {
        press(Qt::Key_Tab);
        focus.push_back(uitest::focused());
      }
      clickOn(range, "ok");
      focus.push_back(uitest::focused());
      for (const auto& s : ui.said) messages.push_back(xbase::cp874ToUtf8(s.text));
      uitest::fillIn(range, c.field, dayText(today).c_str());
      clickOn(range, "ok");
    });
    storage::AuditRange got;
    EXPECT_TRUE(storage::screens::auditRange(screen, thai("  พิมพ์"), got)) << c.typed;
    EXPECT_EQ(messages, std::vector<std::string>(c.tabFirst ? 2 : 1, "กรุณาระบุวันที่ให้ถูกต้อง")) << c.typed;
    EXPECT_EQ(focus, std::vector<std::string>(c.tabFirst ? 2 : 1, c.field)) << c.typed;
    EXPECT_EQ(got.from, today);
    EXPECT_EQ(got.to, today);
  }
}

}  // namespace
