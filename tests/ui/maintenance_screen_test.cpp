// File maintenance, backup, deletion and restore as the operator runs them: the maintenance
// dialog from the main window's key, the range and set name dialogs typed into, the progress
// windows of the tables and their Cancel, over an installation with records in every table.
#include "storage/screens/maintenance_dialog.h"
#include "storage/screens/set_screens.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QMainWindow>
#include <QTest>
#include <filesystem>

#include "common/thai_text.h"
#include "shell/screens/main_window.h"
#include "storage/closing_lock.h"
#include "storage/record_backup.h"
#include "storage/record_deletion.h"
#include "storage/record_set.h"
#include "support/maintenance_yard.h"
#include "ui/qt_text.h"
#include "ui/yard_screen_fixture.h"
#include "xbase/date.h"

namespace {

using common::thai;
using uitest::clickOn;
using xbase::JulianDay;

const JulianDay kJan1 = xbase::julianFromYmd(2024, 1, 1);

// Each of the ten tables holds records of 5 and 20 January and 1 February 2024 (that one marked);
// merchant M01 is marked as deleted.
class MaintenanceScreenTest : public uitest::YardScreenFixture {
 protected:
  void SetUp() override {
    testsupport::makeYard(dir.file("yard/data"));
    xbase::Workspace other;
    xbase::WorkArea& merchants = other.area(1);
    merchants.use(dir.file("yard/tables/company.dbf"), xbase::OpenMode::Exclusive);
    merchants.goTo(1);
    merchants.setDeleted(true);
    merchants.close();
  }
  void TearDown() override {
    for (QPointer<QTimer>& t : watchers) delete t.data();
    qApp->removeEventFilter(&shown);
  }
  void when(std::function<bool(QWidget*)> is, std::function<void(QWidget*)> act) {
    watchers.push_back(uitest::whenModalWhere(std::move(is), std::move(act)));
  }
  // The set name or range dialog answered: the days and the name typed where given, then OK.
  void whenChoice(const char* name, std::string from, std::string to, std::string set) {
    when(uitest::named(name), [from, to, set](QWidget* w) {
      uitest::expectSoundLayout(w);
      if (!from.empty()) uitest::fillIn(w, "from", from.c_str());
      if (!to.empty()) uitest::fillIn(w, "to", to.c_str());
      if (!set.empty()) uitest::fillIn(w, "setName", set.c_str());
      clickOn(w, "ok");
    });
  }

  // Looks at each progress window as it comes: its title and text kept, the layout checked, and
  // its Cancel clicked in the window that shows cancelAt.
  struct ShownWatch : QObject {
    std::vector<std::string> texts;
    std::string title;
    std::string cancelAt;
    bool eventFilter(QObject* o, QEvent* e) override {
      auto* w = qobject_cast<QWidget*>(o);
      if (e->type() != QEvent::Show || !w || w->objectName() != "runProgress") return false;
      QPointer<QWidget> window = w;
      // Once the window is up and laid out.
      QTimer::singleShot(0, [this, window] {
        if (!window) return;
        const std::string text = ui::fromQt(window->findChild<QLabel*>("text")->text());
        texts.push_back(text);
        title = window->windowTitle().toStdString();
        uitest::saveShot(window);
        uitest::expectSoundLayout(window);
        if (text == thai(cancelAt.c_str())) clickOn(window, "cancel");
      });
      return false;
    }
  } shown;
  void watchProgress(const char* cancelAt = "") {
    shown.cancelAt = cancelAt;
    qApp->installEventFilter(&shown);
  }

  uint32_t count(const std::string& table, const char* folder = "data") {
    xbase::DbfTable t;
    t.open(dir.file(std::string("yard/") + folder + "/" + platform::asciiLower(table) + ".dbf"),
           xbase::OpenMode::Shared, true);
    return t.recCount();
  }
  bool told(const std::string& text) const {
    for (const auto& s : ui.said)
      if (s.text == text) return true;
    return false;
  }
  int questions() const {
    int n = 0;
    for (const auto& s : ui.said) n += s.kind == "question";
    return n;
  }
  // January backed up into the set and deleted, by the runs themselves.
  bool januaryBackedUpAndDeleted(const std::string& set) {
    if (!storage::RecordBackup(rt, access, ui)
             .records(kJan1, kJan1 + 30, set, lock, [](const std::string&) { return false; }, {"ADMIN", "host", "now"})
             .allDone())
      return false;
    ui.answers.assign(10, true);
    return storage::RecordDeletion(rt, access, ui).FGDELETE(kJan1, kJan1 + 30).allDone();
  }
  std::vector<std::string> progressTexts(size_t first, size_t end) {
    std::vector<std::string> texts;
    for (size_t i = first; i < end; ++i) texts.push_back(storage::recordSetTables()[i].progress);
    return texts;
  }

  std::vector<QPointer<QTimer>> watchers;
  storage::ClosingLock lock{config.hostFolder("CDRV2")};
  std::vector<JulianDay> lowered;
  storage::screens::SetScreenContext sets{screen, lock, "host", [this](JulianDay d) { lowered.push_back(d); }};
};

// F7 in the main window opens the maintenance dialog; groups 1 to 3 unticked by mouse, Start:
// the status line names the code tables as they go, one 800 Hz tone a table, the marked merchant
// gone for good, the weighings (one of them marked) untouched and every table closed at the end.
TEST_F(MaintenanceScreenTest, RebuildOfGroup4FromTheMainWindow) {
  const auto wdataBefore = testsupport::readFile(dir.file("yard/data/wdata1.dbf"));
  shell::screens::MainWindowContext context{rt, ui, config.pathMap(), {}, {}, {}};
  context.actions["FGINDEX"] = [this] { storage::screens::FGINDEX(screen); };
  shell::screens::MainWindow window(context);
  window.widget()->show();
  uitest::activate(window.widget());
  std::vector<std::string> statuses;
  when(uitest::named("maintenance"), [&](QWidget* w) {
    uitest::expectSoundLayout(w);
    EXPECT_EQ(w->windowTitle().toStdString(), "  การบำรุงรักษาแฟ้มข้อมูล");
    EXPECT_EQ(ui::fromQt(w->findChild<QLabel*>("status")->text()), thai("ส่วนบำรุงรักษาแฟ้ม"));
    for (const char* group : {"group1", "group2", "group3"}) clickOn(w, group);
    auto* status = w->findChild<QLabel*>("status");
    auto* watch = new QTimer(w);
    QObject::connect(watch, &QTimer::timeout, [&statuses, status] {
      const std::string s = ui::fromQt(status->text());
      if (statuses.empty() || statuses.back() != s) statuses.push_back(s);
    });
    watch->start(0);
    clickOn(w, "start");
  });
  uitest::press(Qt::Key_F7);
  EXPECT_FALSE(QApplication::activeModalWidget());
  EXPECT_EQ(count("company", "tables"), 0u);
  EXPECT_EQ(testsupport::readFile(dir.file("yard/data/wdata1.dbf")), wdataBefore);
  EXPECT_EQ(sound.tones, (std::vector<std::pair<int, int>>(5, {800, 100})));
  EXPECT_TRUE(ui.said.empty()) << ui.said.front().text;
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), thai("แฟ้ม REPLIST")), statuses.end());
  for (int area = 1; area <= 255; ++area) EXPECT_FALSE(ws.area(area).isOpen()) << area;
}

// Cancel while the rebuild runs: the table under way is finished, none after it starts.
TEST_F(MaintenanceScreenTest, CancelStopsTheRebuildAfterTheTableUnderWay) {
  when(uitest::named("maintenance"), [&](QWidget* w) {
    for (const char* group : {"group1", "group2", "group3"}) clickOn(w, group);
    auto* status = w->findChild<QLabel*>("status");
    // The Cancel is clicked while the merchants' table is under way.
    auto* watch = new QTimer(w);
    QObject::connect(watch, &QTimer::timeout, [w, status, watch] {
      if (ui::fromQt(status->text()) != thai("แฟ้ม COMPANY")) return;
      watch->stop();
      clickOn(w, "cancel");
    });
    watch->start(0);
    clickOn(w, "start");
  });
  storage::screens::FGINDEX(screen);
  EXPECT_EQ(count("company", "tables"), 0u);
  EXPECT_EQ(sound.tones.size(), 2u);  // FARMER, COMPANY
}

// Backup of January into JAN24: the dialog typed into, a progress window per table titled as the
// run, the ten backup tables with the January records.
TEST_F(MaintenanceScreenTest, BackupOfJanuaryToASet) {
  watchProgress();
  whenChoice("backupChoice", "01/01/2024", "31/01/2024", "jan24");
  storage::screens::FGBACKUP(sets, 1);
  EXPECT_EQ(shown.title, "  ส่วนทำสำเนาข้อมูลการทำงาน");
  EXPECT_EQ(shown.texts, progressTexts(0, 10));
  for (const storage::SetTable& t : storage::recordSetTables())
    EXPECT_EQ(count(storage::setTableName("JAN24", t), "backup"), 2u) << t.table;
  EXPECT_TRUE(ui.said.empty()) << ui.said.front().text;
}

// A closing under way on another station: the backup waits in a window that names the run, the
// operator gives up there, and nothing is written; the closing's record stays.
TEST_F(MaintenanceScreenTest, ABackupWaitsForAClosingItNamesAndCanBeCancelled) {
  storage::ClosingLock closing(config.hostFolder("CDRV2"));
  ASSERT_TRUE(closing.acquireRun([](const std::string&) { return false; }));
  storage::ClosingRecord run;
  run.state = "running";
  run.first = kJan1;
  run.last = kJan1 + 30;
  run.user = "CLERK";
  run.host = "scale2";
  run.start = "2024-02-01 08:00";
  ASSERT_TRUE(closing.write(run));
  std::string waitText;
  whenChoice("backupChoice", "01/01/2024", "31/01/2024", "JAN24");
  when(uitest::named("closingWait"), [&waitText](QWidget* w) {
    waitText = ui::fromQt(w->findChild<QLabel*>()->text());
    clickOn(w->findChild<QPushButton*>());
  });
  storage::screens::FGBACKUP(sets, 1);
  EXPECT_EQ(waitText, thai("รอการทำงานของเครื่องอื่น: ") + storage::ClosingLock::describe(run));
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("yard/backup")));
  EXPECT_EQ(closing.read()->state, "running");
}

// A set name that leaves the folder is refused with its reason and the focus stays in it; Escape
// then leaves the dialog and nothing is written.
TEST_F(MaintenanceScreenTest, ARefusedSetNameAndEscape) {
  when(uitest::named("backupChoice"), [&](QWidget* w) {
    uitest::fillIn(w, "setName", "A/B");
    clickOn(w, "ok");
    EXPECT_TRUE(told(storage::setNameRefusal("A/B")));
    EXPECT_EQ(ui.said.back().title, thai("  ทำสำเนาข้อมูลบันทึกการทำงาน"));
    EXPECT_EQ(uitest::focused(), "setName");
    EXPECT_EQ(QApplication::activeModalWidget(), w);
    uitest::press(Qt::Key_Escape);
  });
  storage::screens::FGBACKUP(sets, 1);
  EXPECT_FALSE(QApplication::activeModalWidget());
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("yard/backup")));
}

// Deletion: the first question, the range, Yes for the weighings taken in and No for those
// loaded out (and, by default, the rest): only WDATA1 loses January.
TEST_F(MaintenanceScreenTest, DeletionYesToOneTableNoToAnother) {
  ui.answers = {true, true, false};
  watchProgress();
  whenChoice("deleteChoice", "01/01/2024", "31/01/2024", "");
  storage::screens::FGDELETE(screen);
  EXPECT_EQ(ui.said.front().text, thai("คุณต้องการลบข้อมูล !"));
  EXPECT_EQ(ui.said.front().title, thai("  ส่วนสั่งลบข้อมูล"));
  EXPECT_EQ(questions(), 11);
  EXPECT_EQ(count("wdata1"), 1u);
  for (const storage::SetTable& t : storage::recordSetTables()) {
    if (t.table == "WDATA1") continue;
    EXPECT_EQ(count(t.table), 3u) << t.table;
  }
  EXPECT_EQ(shown.title, "  ส่วนลบข้อมูลการทำงาน");
  EXPECT_EQ(shown.texts, progressTexts(0, 1));
}

// No to the first question: no range is asked, nothing deleted.
TEST_F(MaintenanceScreenTest, DeletionRefusedAtTheStart) {
  auto watcher = uitest::whenModalWhere(uitest::named("deleteChoice"), [](QWidget*) {
    ADD_FAILURE() << "the range was asked";
    uitest::press(Qt::Key_Escape);
  });
  storage::screens::FGDELETE(screen);
  delete watcher.data();
  EXPECT_EQ(questions(), 1);
  EXPECT_EQ(count("wdata1"), 3u);
}

// Restore of a set after January was deleted: every table has its records back and the
// recalculation start goes down to 5 January.
TEST_F(MaintenanceScreenTest, RestoreOfTheSet) {
  ASSERT_TRUE(januaryBackedUpAndDeleted("JAN24"));
  ui.said.clear();
  watchProgress();
  whenChoice("restoreChoice", "", "", "JAN24");
  storage::screens::FGRESTORE(sets, 1);
  for (const storage::SetTable& t : storage::recordSetTables()) EXPECT_EQ(count(t.table), 3u) << t.table;
  EXPECT_EQ(lowered, std::vector<JulianDay>{kJan1 + 4});
  EXPECT_EQ(shown.title, "  ส่วนอ่านข้อมูลการทำงาน");
  EXPECT_EQ(shown.texts, progressTexts(0, 10));
  EXPECT_TRUE(ui.said.empty()) << ui.said.front().text;
}

// Cancel in the progress window of the second table of a deletion: the first table lost
// January, the second and every later one are as they were, and no later table is asked about.
TEST_F(MaintenanceScreenTest, CancelDuringARunLeavesTheTableUnderWayAsItWas) {
  ui.answers.assign(11, true);
  watchProgress("ข้อมูลการชั่งตักออก");
  const auto wdata2 = testsupport::readFile(dir.file("yard/data/wdata2.dbf"));
  whenChoice("deleteChoice", "01/01/2024", "31/01/2024", "");
  storage::screens::FGDELETE(screen);
  EXPECT_EQ(count("wdata1"), 1u);
  EXPECT_TRUE(testsupport::readFile(dir.file("yard/data/wdata2.dbf")) == wdata2) << "WDATA2 was written";
  for (const storage::SetTable& t : storage::recordSetTables()) {
    if (t.table == "WDATA1") continue;
    EXPECT_EQ(count(t.table), 3u) << t.table;
  }
  EXPECT_EQ(questions(), 3);
  EXPECT_EQ(shown.texts, progressTexts(0, 2));
}

// Cancel in the second table's window of a backup and of a restore: the first table's backup file
// is written, the second's is not, nor any later one; the restore brings back the first table
// only.
TEST_F(MaintenanceScreenTest, CancelOfABackupAndOfARestore) {
  watchProgress("ข้อมูลการชั่งตักออก");
  whenChoice("backupChoice", "01/01/2024", "31/01/2024", "JAN24");
  storage::screens::FGBACKUP(sets, 1);
  for (const storage::SetTable& t : storage::recordSetTables())
    EXPECT_EQ(std::filesystem::exists(dir.file("yard/backup/jan24" + std::string(1, t.digit) + ".dbf")), t.digit == '1')
        << t.table;
  EXPECT_EQ(shown.texts, progressTexts(0, 2));

  ASSERT_TRUE(januaryBackedUpAndDeleted("FULL"));
  shown.texts.clear();
  whenChoice("restoreChoice", "", "", "FULL");
  storage::screens::FGRESTORE(sets, 1);
  EXPECT_EQ(shown.texts, progressTexts(0, 2));
  for (const storage::SetTable& t : storage::recordSetTables())
    EXPECT_EQ(count(t.table), t.table == "WDATA1" ? 3u : 1u) << t.table;
}

// The code tables' backup and restore: no dialog, a window per file, one question per file on
// restore (all answered No here: the live files stay).
TEST_F(MaintenanceScreenTest, CodeTablesBackUpAndAskOncePerFileOnRestore) {
  watchProgress();
  storage::screens::FGBACKUP(sets, 2);
  EXPECT_EQ(shown.title, "  ส่วนทำสำเนาข้อมูลตารางรหัส");
  EXPECT_EQ(shown.texts.size(), 5u);
  for (const storage::CodeFile& f : storage::codeSetFiles())
    EXPECT_TRUE(std::filesystem::exists(dir.file("yard/backup/" + platform::asciiLower(f.table) + ".dbf"))) << f.table;
  storage::screens::FGRESTORE(sets, 2);
  EXPECT_EQ(questions(), 5);
  EXPECT_EQ(count("company", "tables"), 1u);
}

}  // namespace
