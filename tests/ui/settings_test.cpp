#include "shell/screens/settings_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "shell/config.h"
#include "storage/catalogue.h"
#include "support/yard_fixture.h"
#include "ui/operator_events.h"
#include "ui/support.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;

class SettingsTest : public ::testing::Test, public testsupport::YardFixture {
 protected:
  SettingsTest() {
    std::string problem;
    testsupport::writeFile(dir.file("kesto.ini"), "[Font]\r\nRatio=2\r\nHeight1=-20\r\n");
    EXPECT_TRUE(config.load(dir.file("kesto.ini"), problem)) << problem;
    *rt.vars().find("CDRV1") = Value::text(".\\");
    DbfTable::create(dir.file("consec.dbf"), storage::findTable("CONSEC")->fields);
    WorkArea& a = ws.area(1);
    a.use(dir.file("consec.dbf"), OpenMode::Exclusive);
    for (int i = 1; i <= 9; ++i) {
      a.append();
      a.put("CODE", Value::text("000010"));
    }
    a.close();
  }
  std::string counter(int record) {
    Workspace other;
    WorkArea& a = other.area(1);
    a.use(dir.file("consec.dbf"), OpenMode::Shared);
    a.goTo(static_cast<uint32_t>(record));
    return a.get("CODE").asText();
  }
  shell::Configuration config{rt, clock};
  shell::screens::SettingsContext context{rt, access, ui, config, {}, nullptr};
};

// The close box saves as "&ตกลง" does; a folder without its closing backslash keeps the dialog
// open; the counters the operator changed are written, one another station moved meanwhile is
// left alone.
TEST_F(SettingsTest, TheCloseBoxSavesAsOkDoes) {
  bool refused = false;
  uitest::whenModal([&](QWidget* w) {
    uitest::fillIn(w, "counter1", "125");
    uitest::fillIn(w, "CDRV2", "d:\\data");
    w->close();
    refused = w->isVisible();
    uitest::fillIn(w, "CDRV2", "d:\\data\\");
    // Another station takes a number of kind 2 while the dialog is open.
    Workspace other;
    WorkArea& a = other.area(1);
    a.use(dir.file("consec.dbf"), OpenMode::Shared);
    a.goTo(2);
    ASSERT_TRUE(a.lockRecord());
    a.put("CODE", Value::text("000011"));
    a.commit(Durability::Durable);
    a.unlock();
    a.close();
    w->close();
  });
  shell::screens::VARSET(context);
  EXPECT_TRUE(refused);
  EXPECT_EQ(rt.vars().find("CDRV2")->asText(), "D:\\DATA\\");
  EXPECT_NE(testsupport::readFile(dir.file("kesto.ini")).find("Exe=D:\\DATA\\\r\n"), std::string::npos);
  EXPECT_EQ(counter(1), "000125");
  EXPECT_EQ(counter(2), "000011");
  EXPECT_EQ(counter(3), "000010");
}

// The operator clicks into the tables folder, replaces it by typing and clicks OK: a folder of
// this host is kept as typed (a case-sensitive disk would not find it upper-cased), a
// drive-letter folder is upper-cased, and a host folder closed by "/" is accepted.
TEST_F(SettingsTest, OkKeepsAHostFolderAsTyped) {
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {{"/srv/yard/tables/", "/srv/yard/tables/"}, {"d:\\data\\", "D:\\DATA\\"}, {".\\work\\", ".\\work\\"}};
  for (const auto& c : cases) {
    bool closed = false;
    uitest::whenModal([&](QWidget* w) {
      uitest::fillIn(w, "CDRV1", c.typed);
      uitest::clickOn(w, "ok");
      closed = !w->isVisible();
      if (!closed) {  // refused: a folder every version takes lets the dialog go
        uitest::fillIn(w, "CDRV1", ".\\");
        w->close();
      }
    });
    shell::screens::VARSET(context);
    EXPECT_TRUE(closed) << c.typed;
    EXPECT_EQ(rt.vars().find("CDRV1")->asText(), c.kept);
    EXPECT_NE(testsupport::readFile(dir.file("kesto.ini")).find(std::string("Table=") + c.kept + "\r\n"),
              std::string::npos)
        << c.typed;
    // The tables folder is back where the running numbers are for the next round.
    *rt.vars().find("CDRV1") = Value::text(".\\");
  }
}

// The dialog saves into the file as it is at the save: "Active" that a booking on another
// station wrote while the dialog was open, and a setting that station saved, stay; the folder
// the operator typed is written.
TEST_F(SettingsTest, OkKeepsWhatAnotherStationWroteMeanwhile) {
  uitest::whenModal([&](QWidget* w) {
    const int other = testsupport::runChild([&] {
      Workspace ows;
      Runtime ort{ows, clock};
      shell::Configuration station{ort, clock};
      std::string problem;
      if (!station.load(dir.file("kesto.ini"), problem)) return 1;
      *ort.vars().find("CVARPRC") = Value::number(5000, -1, 0);
      return station.writeKey("Date", "Active", "05/01/2024") && station.saveIni() ? 0 : 2;
    });
    EXPECT_EQ(other, 0);
    uitest::fillIn(w, "CDRV2", "d:\\data\\");
    uitest::clickOn(w, "ok");
  });
  shell::screens::VARSET(context);
  shell::IniFile ini;
  ASSERT_TRUE(ini.load(dir.file("kesto.ini")));
  EXPECT_EQ(ini.get("Path", "Exe"), "D:\\DATA\\");
  EXPECT_EQ(ini.get("Date", "Active"), "05/01/2024");
  EXPECT_EQ(ini.get("Calc", "Price"), "5000");
}

TEST_F(SettingsTest, FieldsRefuseWhatTheyCannotHold) {
  struct Case {
    const char* field;
    const char* bad;
    const char* good;
  } cases[] = {{"counter3", "0", "7"}, {"CSYSSOUND", "X", "n"}, {"CVARPRC", "-1", "0"}};
  for (const Case& c : cases) {
    bool refused = false;
    uitest::whenModal([&](QWidget* w) {
      uitest::fillIn(w, c.field, c.bad);
      uitest::clickOn(w, "ok");
      refused = w->isVisible();
      uitest::fillIn(w, c.field, c.good);
      uitest::clickOn(w, "ok");
      if (w->isVisible()) w->close();
    });
    shell::screens::VARSET(context);
    EXPECT_TRUE(refused) << c.field;
  }
  EXPECT_EQ(counter(3), "000007");
  EXPECT_EQ(rt.vars().find("CSYSSOUND")->asText(), "N");
}

TEST_F(SettingsTest, ARunningNumberTableHeldElsewhereKeepsTheDialogShut) {
  Workspace other;
  WorkArea& a = other.area(1);
  a.use(dir.file("consec.dbf"), OpenMode::Exclusive);
  shell::screens::VARSET(context);  // no dialog: nothing to answer
  ASSERT_FALSE(ui.said.empty());
  EXPECT_EQ(ui.said.back().text, "Variable dead lock !");
  EXPECT_EQ(ui.said.back().title, "Access file error");
}

// With "Font"/"Ratio" 2 a stored -20 is offered as 10 and a chosen 12 stored as -24; a
// cancelled chooser changes nothing, and both write the eighteen font keys. The chooser speaks
// Thai: no caption of it in English letters.
TEST_F(SettingsTest, FontChooserScalesHeights) {
  int offered = 0;
  std::vector<std::string> english;
  uitest::whenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFontDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    auto latin = [&](const QString& text) {
      if (text.contains(QRegularExpression("[A-Za-z]"))) english.push_back(text.toStdString());
    };
    latin(w->windowTitle());
    for (QLabel* l : w->findChildren<QLabel*>()) latin(l->text());
    for (QGroupBox* g : w->findChildren<QGroupBox*>()) latin(g->title());
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) latin(b->text());
    offered = dialog->currentFont().pointSize();
    QFont chosen = dialog->currentFont();
    chosen.setPointSize(12);
    dialog->setCurrentFont(chosen);
    dialog->accept();
  });
  shell::screens::FONTSEL(context, 1);
  EXPECT_EQ(offered, 10);
  EXPECT_EQ(english, std::vector<std::string>{});
  EXPECT_EQ(rt.vars().find("CHEIGHT1")->asText(), "-24");

  const std::string before = rt.vars().find("CHEIGHT4")->asText();
  uitest::whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  shell::screens::FONTSEL(context, 4);
  EXPECT_EQ(rt.vars().find("CHEIGHT4")->asText(), before);
  const std::string ini = testsupport::readFile(dir.file("kesto.ini"));
  for (int n = 1; n <= 6; ++n)
    for (const char* key : {"Font", "Width", "Height"})
      EXPECT_NE(ini.find(std::string(key) + std::to_string(n) + "="), std::string::npos) << key << n;
  EXPECT_NE(ini.find("Height1=-24"), std::string::npos);
}

// The date goes to the system's tool; when it cannot set it, the operator is told why.
TEST_F(SettingsTest, TheSystemDateIsAskedOfTheSystem) {
  std::vector<std::string> asked;
  auto refuse = [&](const std::string& program, const std::vector<std::string>& args) {
    asked.push_back(program);
    asked.insert(asked.end(), args.begin(), args.end());
    return platform::ProcessResult{true, 1, "Access denied\n"};
  };
  uitest::whenModal([](QWidget* w) { w->close(); });  // closed without picking: nothing asked
  shell::screens::DTSET(context, refuse);
  EXPECT_EQ(asked, std::vector<std::string>{});
  uitest::whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });  // today picked
  shell::screens::DTSET(context, refuse);
  EXPECT_EQ(asked, (std::vector<std::string>{"timedatectl", "set-time", "2024-03-01 09:00:00"}));
  ASSERT_EQ(ui.said.size(), 1u);
  EXPECT_NE(cp874ToUtf8(ui.said[0].text).find("Access denied"), std::string::npos);
}

}  // namespace
