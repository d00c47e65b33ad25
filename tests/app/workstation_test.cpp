#include "app/workstation.h"

#include <gtest/gtest.h>

#include "common/globals.h"
#include "shell/ini_file.h"
#include "support/scripted_operator.h"
#include "support/test_support.h"
#include "xbase/value_text.h"

namespace {

using xbase::julianFromYmd;

struct Host {
  testsupport::TempDir dir;
  platform::FakeClock clock{{2024, 3, 1, 9, 0, 0}};
  testsupport::ScriptedOperator ui;
  testsupport::RecordingSound sound;
};

// Built from a configuration, the station's tables are where its folders and drives say, and a
// booking that moves the last closed day back writes it into that file at once.
TEST(Workstation, BuiltFromAConfigurationUsesItsFoldersAndBooksActiveIntoIt) {
  Host h;
  const std::string ini = h.dir.file("kesto.ini");
  testsupport::writeFile(ini, "[Path]\r\nTable=Q:\\\r\n[Drives]\r\nQ=" + h.dir.file("q") + "\r\n");
  app::Workstation station(h.clock, h.ui, h.sound);
  std::string problem;
  ASSERT_TRUE(station.load(ini, problem)) << problem;
  EXPECT_EQ(station.access().hostFile(common::globalText(station.rt, "CDRV1"), "COMPANY", ".DBF"),
            h.dir.file("q/company.dbf"));
  EXPECT_EQ(station.services().paths.drives.at('Q'), h.dir.file("q"));
  ASSERT_TRUE(station.booking().writeActive);
  station.booking().writeActive(julianFromYmd(2024, 2, 3));
  shell::IniFile file;
  ASSERT_TRUE(file.load(ini));
  EXPECT_EQ(file.get("Date", "Active").value_or(""), xbase::dateToText(julianFromYmd(2024, 2, 3)));
}

// Without a configuration file the tables are found beside the folder given, and a booking
// writes "Active" nowhere.
TEST(Workstation, WithoutAConfigurationUsesTheFolderGivenAndBooksActiveNowhere) {
  Host h;
  platform::PathMap paths;
  paths.workDir = h.dir.path();
  app::Workstation station(h.clock, h.ui, h.sound, paths);
  station.declareDefaults(app::kBookingGlobals);
  EXPECT_EQ(station.access().hostFile(".\\", "COMPANY", ".DBF"), h.dir.file("company.dbf"));
  EXPECT_FALSE(station.booking().writeActive);
  EXPECT_EQ(station.rt.vars().find("CLASTAC")->asDate(), julianFromYmd(2024, 3, 1));
}

}  // namespace
