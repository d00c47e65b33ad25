#include "accounts/screens/period_closing_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "accounts/period_closing.h"
#include "shell/ini_file.h"
#include "ui/yard_screen_fixture.h"
#include "xbase/value_text.h"

namespace {

using namespace xbase;
using ClosingDialogTest = uitest::YardScreenFixture;

// The closing from the menu: a first day too far back is refused and the dialog stays; the
// period from the first day not closed to today runs, and Active follows.
TEST_F(ClosingDialogTest, ThePeriodAskedAndRun) {
  const JulianDay today = accounts::todaysBusinessDay(rt);
  rt.vars().assign("CLASTAC", Value::date(today - 5));
  rt.vars().assign("CLOCKAC", Value::date(today - 100));
  accounts::ClosingLock lock(config.hostFolder("CDRV2"));
  accounts::screens::ClosingScreenContext closing{
      screen, lock, [this](JulianDay d) { return config.writeKey("Date", "Active", dateToText(d)); }, "yard"};
  QString shownFirst, shownLast;
  bool stayed = false;
  uitest::whenModal([&](QWidget* w) {
    shownFirst = w->findChild<QLineEdit*>("first")->text();
    shownLast = w->findChild<QLineEdit*>("last")->text();
    type(w, "first", dateToText(today - 95).c_str());
    w->findChild<QPushButton*>("ok")->click();
    stayed = w->isVisible();
    type(w, "first", dateToText(today - 5).c_str());
    w->findChild<QPushButton*>("ok")->click();
  });
  EXPECT_TRUE(accounts::screens::CLOSECALC(closing, true));
  EXPECT_EQ(shownFirst.toStdString(), dateToText(today - 5));
  EXPECT_EQ(shownLast.toStdString(), dateToText(today));
  EXPECT_TRUE(stayed);
  ASSERT_FALSE(ui.said.empty());
  EXPECT_EQ(cp874ToUtf8(ui.said.front().text), "วันที่เริ่มคำนวณต้องไม่ย้อนหลังเกิน 90 วัน");
  EXPECT_EQ(rt.vars().find("CLASTAC")->asDate(), today);
  shell::IniFile ini;
  ASSERT_TRUE(ini.load(config.hostPath()));
  EXPECT_EQ(ini.get("Date", "Active").value_or(""), dateToText(today));
}

}  // namespace
