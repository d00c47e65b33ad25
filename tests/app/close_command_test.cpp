#include "app/close_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sstream>

#include <unistd.h>

#include "app/installation.h"
#include "platform/process.h"
#include "shell/ini_file.h"
#include "support/test_support.h"
#include "app/demo_yard.h"
#include "xbase/date.h"
#include "xbase/value_text.h"

namespace {

using namespace xbase;

JulianDay today() {
  platform::SystemClock clock;
  const platform::LocalTime now = clock.now();
  return julianFromYmd(now.year, now.month, now.day);
}

// The closing without a window: what it refuses (exit 2), and a span over 60 days closed as
// successive closings up to today.
TEST(CloseCommand, ChecksThePeriodAndClosesInSpans) {
  testsupport::TempDir dir;
  platform::SystemClock clock;
  std::ostringstream log;
  const std::string config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
  auto setActive = [&](const std::string& value) {
    shell::IniFile ini;
    ASSERT_TRUE(ini.load(config));
    ini.set("Date", "Active", value);
    ini.set("Date", "Lock", dateToText(today() - 100));
    ini.set("Misc", "TimeCut", "24:00");
    ASSERT_TRUE(ini.save());
  };
  auto close = [&](std::vector<std::string> more) {
    std::vector<std::string> args = {"close", "--config", config};
    args.insert(args.end(), more.begin(), more.end());
    return platform::runProcess(YARDSCALE_TOOL, args);
  };
  setActive(dateToText(today() - 70));
  struct Refused {
    std::string to;
    const char* why;
  } refused[] = {{"31/02/2024", "is not a date"},
                 {dateToText(today() - 71), "lies before the first day not closed"},
                 {dateToText(today() + 1), "lies after today's business day"}};
  for (const Refused& r : refused) {
    const platform::ProcessResult p = close({"--to", r.to});
    EXPECT_EQ(p.exitCode, 2) << r.to;
    EXPECT_NE(p.output.find(r.why), std::string::npos) << p.output;
  }
  EXPECT_EQ(close({"--bogus", "1"}).exitCode, 2);

  const platform::ProcessResult done = close({});
  ASSERT_EQ(done.exitCode, 0) << done.output;
  // Each closing's summary, as the program's dialog tells it.
  EXPECT_NE(done.output.find("คำนวณวันที่ " + dateToText(today() - 70) + " - " + dateToText(today() - 11) + " (60 วัน)"),
            std::string::npos)
      << done.output;
  EXPECT_NE(done.output.find("คำนวณวันที่ " + dateToText(today() - 11) + " - " + dateToText(today())), std::string::npos)
      << done.output;
  EXPECT_NE(done.output.find("วันที่เริ่มคำนวณครั้งต่อไป " + dateToText(today())), std::string::npos) << done.output;
  shell::IniFile ini;
  ASSERT_TRUE(ini.load(config));
  EXPECT_EQ(ini.get("Date", "Active").value_or(""), dateToText(today()));
}

// Two stations of one yard whose configurations give other interest terms: the second is refused
// (exit 2, both values named) unless told that the terms changed.
TEST(CloseCommand, OtherTermsThanTheLastClosingsAreRefusedUnlessSaid) {
  testsupport::TempDir dir;
  platform::SystemClock clock;
  std::ostringstream log;
  const std::string office = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
  {
    shell::IniFile ini;
    ASSERT_TRUE(ini.load(office));
    ini.set("Date", "Active", dateToText(today() - 3));
    ini.set("Date", "Lock", dateToText(today() - 100));
    ini.set("Misc", "TimeCut", "24:00");
    ASSERT_TRUE(ini.save());
  }
  // The scale house: the same folders, another rate for the second tier.
  const std::string scaleHouse = office.substr(0, office.rfind('/') + 1) + "scalehouse.ini";
  testsupport::writeFile(scaleHouse, testsupport::readFile(office));
  {
    shell::IniFile ini;
    ASSERT_TRUE(ini.load(scaleHouse));
    ini.set("Calc", "Rate2", "0.3");
    ASSERT_TRUE(ini.save());
  }
  auto close = [&](const std::string& config, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"close", "--config", config};
    args.insert(args.end(), more.begin(), more.end());
    return platform::runProcess(YARDSCALE_TOOL, args);
  };
  const platform::ProcessResult first = close(office);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const std::string lock = testsupport::readFile(dir.file("yard/data/closing.lck"));
  const platform::ProcessResult refused = close(scaleHouse);
  EXPECT_EQ(refused.exitCode, 2) << refused.output;
  EXPECT_NE(refused.output.find("Calc/Rate2 0.2 (last closing) / 0.3 (this station)"), std::string::npos)
      << refused.output;
  EXPECT_NE(refused.output.find("--terms-changed"), std::string::npos) << refused.output;
  EXPECT_EQ(testsupport::readFile(dir.file("yard/data/closing.lck")), lock);
  // A report that runs the pending closing first is refused as well: no file, nothing closed.
  const platform::ProcessResult report = platform::runProcess(
      YARDSCALE_TOOL, {"report", "--config", scaleHouse, "--report", "COD02", "--csv", dir.file("merchants.csv")});
  EXPECT_EQ(report.exitCode, 1) << report.output;
  EXPECT_NE(report.output.find("Calc/Rate2 0.2 (last closing) / 0.3 (this station)"), std::string::npos)
      << report.output;
  EXPECT_FALSE(std::filesystem::exists(dir.file("merchants.csv")));
  EXPECT_EQ(testsupport::readFile(dir.file("yard/data/closing.lck")), lock);
  const platform::ProcessResult said = close(scaleHouse, {"--terms-changed"});
  EXPECT_EQ(said.exitCode, 0) << said.output;
  // Now the scale house's terms are the last closing's: the office is the one asked.
  EXPECT_EQ(close(office).exitCode, 2);
}

// Once there are day records, a closing whose first day is not known is refused, naming the file:
// "Active" missing, empty or not a date in the configuration (nothing says which days are closed),
// or the installation's recalculation start damaged. `check` reports the same.
TEST(CloseCommand, AnUnknownFirstDayIsRefused) {
  testsupport::TempDir dir;
  platform::SystemClock clock;
  std::ostringstream log;
  const std::string config = app::prepareInstallation(dir.file("yard"), {"ADMIN", "SECRET"}, clock, log);
  const std::string data = app::foldersOf(dir.file("yard")).data;
  app::addDemoData(dir.file("yard"), clock, log);  // a yard with day records
  const std::string recalc = data + "recalc.day";
  struct Case {
    const char* what;
    const char* active;  // nullptr: no such line
    std::string recalc;  // "": no file
    std::string named;
  } cases[] = {
      {"no Active", nullptr, "", config},
      {"an empty Active", "", "", config},
      {"an Active that is no date", "31/02/2024", "", config},
      {"a damaged start", "01/01/2024", "20240101 1\n", recalc},
  };
  for (const Case& c : cases) {
    shell::IniFile ini;
    ASSERT_TRUE(ini.load(config));
    std::string text;
    for (const std::string& line : ini.lines())
      if (line.rfind("Active=", 0) != 0) text += line + "\r\n";
    testsupport::writeFile(config, text);
    if (c.active) {
      ASSERT_TRUE(ini.load(config));
      ini.set("Date", "Active", c.active);
      ASSERT_TRUE(ini.save());
    }
    if (c.recalc.empty()) ::unlink(recalc.c_str());
    else testsupport::writeFile(recalc, c.recalc);
    const platform::ProcessResult closed = platform::runProcess(YARDSCALE_TOOL, {"close", "--config", config});
    EXPECT_EQ(closed.exitCode, 2) << c.what << ": " << closed.output;
    EXPECT_NE(closed.output.find(c.named), std::string::npos) << c.what << ": " << closed.output;
    const platform::ProcessResult checked = platform::runProcess(YARDSCALE_TOOL, {"check", config});
    EXPECT_EQ(checked.exitCode, 1) << c.what << ": " << checked.output;
    EXPECT_NE(checked.output.find(c.named), std::string::npos) << c.what << ": " << checked.output;
    ASSERT_TRUE(ini.load(config));
    EXPECT_EQ(ini.get("Date", "Active").has_value(), c.active != nullptr) << c.what;  // never made up
  }
}

}  // namespace
