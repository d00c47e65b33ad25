#include "accounts/screens/period_closing_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

#include "accounts/period_closing.h"
#include "accounts/recalculation_start.h"
#include "common/thai_text.h"
#include "shell/ini_file.h"
#include "ui/yard_screen_fixture.h"
#include "xbase/value_text.h"

namespace {

using namespace xbase;
// The closing as the program wires it, with the station's first day not closed and lock date.
class ClosingDialogTest : public uitest::YardScreenFixture {
 protected:
  void dates(JulianDay active, JulianDay lockDate) {
    rt.vars().assign("CLASTAC", Value::date(active));
    rt.vars().assign("CLOCKAC", Value::date(lockDate));
  }
  const JulianDay today = accounts::todaysBusinessDay(rt);
  storage::ClosingLock lock{config.hostFolder("CDRV2")};
  accounts::screens::ClosingScreenContext closing{
      screen, lock, [this](JulianDay d) { return config.writeKey("Date", "Active", dateToText(d)); }, "yard"};
};

// The operator types the first day over the one shown (the digits: the mask has the slashes) and
// clicks OK.
void typeFirst(QWidget* w, JulianDay day) {
  auto* first = w->findChild<QLineEdit*>("first");
  QTest::mouseClick(first, Qt::LeftButton);
  QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
  std::string digits = dateToText(day);
  digits.erase(std::remove(digits.begin(), digits.end(), '/'), digits.end());
  QTest::keyClicks(first, QString::fromStdString(digits));
  QTest::mouseClick(w->findChild<QPushButton*>("ok"), Qt::LeftButton);
}

// The closing from the menu: a first day too far back is refused and the dialog stays; the
// period from the first day not closed to today runs, and Active follows.
TEST_F(ClosingDialogTest, ThePeriodAskedAndRun) {
  dates(today - 5, today - 100);
  QString shownFirst, shownLast;
  bool stayed = false;
  uitest::whenModal([&](QWidget* w) {
    shownFirst = w->findChild<QLineEdit*>("first")->text();
    shownLast = w->findChild<QLineEdit*>("last")->text();
    typeFirst(w, today - 95);
    stayed = w->isVisible();
    typeFirst(w, today - 5);
  });
  EXPECT_TRUE(accounts::screens::CLOSECALC(closing, true));
  EXPECT_EQ(shownFirst.toStdString(), dateToText(today - 5));
  EXPECT_EQ(shownLast.toStdString(), dateToText(today));
  EXPECT_TRUE(stayed);
  ASSERT_FALSE(ui.said.empty());
  EXPECT_EQ(cp874ToUtf8(ui.said.front().text), "วันที่เริ่มคำนวณต้องไม่ย้อนหลังเกิน 90 วัน");
  EXPECT_EQ(rt.vars().find("CLASTAC")->asDate(), today);
  // The closing ends by telling its result.
  EXPECT_EQ(ui.said.back().title, common::thai("  ส่วนทำการคำนวณข้อมูล"));
  EXPECT_EQ(cp874ToUtf8(ui.said.back().text).rfind("คำนวณวันที่ " + dateToText(today - 5) + " - " + dateToText(today) +
                                                     " (6 วัน) เรียบร้อย\n",
                                                 0),
            0u)
      << cp874ToUtf8(ui.said.back().text);
  EXPECT_NE(cp874ToUtf8(ui.said.back().text).find("วันที่เริ่มคำนวณครั้งต่อไป " + dateToText(today)), std::string::npos);
  shell::IniFile ini;
  ASSERT_TRUE(ini.load(config.hostPath()));
  EXPECT_EQ(ini.get("Date", "Active").value_or(""), dateToText(today));
}

// The first day not closed yet is closed from the dialog however the lock date lies after it.
TEST_F(ClosingDialogTest, TheStartIsClosedBeforeTheLockDate) {
  dates(today - 5, today - 2);
  bool stayed = false;
  uitest::whenModal([&](QWidget* w) {
    QTest::mouseClick(w->findChild<QPushButton*>("ok"), Qt::LeftButton);
    stayed = w->isVisible();
    if (stayed) QTest::mouseClick(w->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  });
  EXPECT_TRUE(accounts::screens::CLOSECALC(closing, true));
  EXPECT_FALSE(stayed);
  EXPECT_EQ(rt.vars().find("CLASTAC")->asDate(), today);
}

// Where the next closing starts is not known (the installation's recalculation start damaged;
// "Active" lost while there are day records): the closing the program starts by itself says why,
// naming the file, and asks for the first day instead of closing today only.
TEST_F(ClosingDialogTest, AnUnknownStartIsAskedFor) {
  const std::string recalc = config.hostFolder("CDRV2") + "recalc.day";
  const struct {
    const char* what;
    std::string named;
  } cases[] = {{"damaged", recalc}, {"no Active", configPath}};
  for (const auto& c : cases) {
    if (c.named == recalc) {
      testsupport::writeFile(recalc, "20240101 1\n");
      dates(today - 5, today - 100);
    } else {
      Workspace other;
      Runtime keys(other, clock);
      WorkArea& status = dataTable(other, 1, "status");
      status.append();
      status.put("DATE", Value::date(today - 3));
      status.put("CODE", Value::text("M01"));
      dates(kEmptyDate, today - 100);
    }
    ui.said.clear();
    QString shownFirst;
    uitest::whenModal([&](QWidget* w) {
      shownFirst = w->findChild<QLineEdit*>("first")->text();
      typeFirst(w, today - 4);
      if (w->isVisible()) QTest::mouseClick(w->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    });
    EXPECT_TRUE(accounts::screens::CLOSECALC(closing, false)) << c.what;
    ASSERT_FALSE(ui.said.empty());
    EXPECT_NE(ui.said.front().text.find(c.named), std::string::npos) << cp874ToUtf8(ui.said.front().text);
    EXPECT_FALSE(shownFirst.contains(QRegularExpression("[0-9]"))) << shownFirst.toStdString();
    EXPECT_NE(cp874ToUtf8(ui.said.back().text).find("คำนวณวันที่ " + dateToText(today - 4) + " - " + dateToText(today)),
              std::string::npos)
        << c.what;
    EXPECT_EQ(accounts::RecalculationStart(config.hostFolder("CDRV2")).read().day, today) << c.what;
  }
}

// This station's interest terms differ from those the last closing recorded (another station's):
// the operator who clicks OK is asked first, naming the setting with both values; No leaves every
// file as it was, Yes closes and records this station's terms.
TEST_F(ClosingDialogTest, OtherTermsThanTheLastClosingsAreAskedAbout) {
  dates(today - 5, today - 100);
  uitest::whenModal([&](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("ok"), Qt::LeftButton); });
  ASSERT_TRUE(accounts::screens::CLOSECALC(closing, true));
  const std::string lockFile = config.hostFolder("CDRV2") + "closing.lck";
  const std::string recorded = testsupport::readFile(lockFile);
  ASSERT_NE(recorded.find("term Calc/Rate2 0.2\n"), std::string::npos) << recorded;

  rt.vars().assign("CINT_R2", Value::number(0.3));
  for (const bool answer : {false, true}) {
    ui.said.clear();
    ui.answers = {answer};
    uitest::whenModal([&](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("ok"), Qt::LeftButton); });
    EXPECT_EQ(accounts::screens::CLOSECALC(closing, true), answer);
    ASSERT_FALSE(ui.said.empty());
    const auto asked = std::find_if(ui.said.begin(), ui.said.end(), [](const auto& s) { return s.kind == "question"; });
    ASSERT_NE(asked, ui.said.end());
    EXPECT_NE(cp874ToUtf8(asked->text).find("\nCalc/Rate2: ครั้งก่อน 0.2 เครื่องนี้ 0.3\n"), std::string::npos)
        << cp874ToUtf8(asked->text);
    const std::string now = testsupport::readFile(lockFile);
    if (!answer) EXPECT_EQ(now, recorded);
    else EXPECT_NE(now.find("term Calc/Rate2 0.3\n"), std::string::npos) << now;
  }
}

}  // namespace
