#include "shell/config.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "common/program_functions.h"
#include "platform/fault_hook.h"
#include "support/scripted_operator.h"
#include "support/test_support.h"
#include "xbase/value_text.h"

namespace {

using namespace xbase;
using testsupport::TempDir;

class ConfigTest : public ::testing::Test {
 protected:
  bool load(const std::string& path) {
    std::string problem;
    bool ok = config.load(path, problem);
    EXPECT_TRUE(ok) << problem;
    return ok;
  }
  std::vector<std::string> fileLines(const std::string& path) {
    std::vector<std::string> out;
    std::string data = testsupport::readFile(path);
    size_t pos = 0;
    while (pos < data.size()) {
      size_t nl = data.find("\r\n", pos);
      out.push_back(data.substr(pos, nl - pos));
      pos = nl + 2;
    }
    return out;
  }
  TempDir dir;
  platform::FakeClock clock{{2024, 3, 1, 9, 0, 0}};
  Workspace ws;
  Runtime rt{ws, clock};
  shell::Configuration config{rt, clock};
};

TEST_F(ConfigTest, FirstStartWritesEveryKeyInOrder) {
  const std::string path = dir.file("kesto.ini");
  ASSERT_TRUE(load(path));
  EXPECT_FALSE(config.existedBefore());
  // The file holds the sections and keys of the table, in its order, with their defaults.
  std::vector<std::string> expected;
  std::string section;
  for (const auto& k : shell::configKeys()) {
    if (section != k.section) {
      if (!section.empty()) expected.push_back("");
      expected.push_back(std::string("[") + k.section + "]");
      section = k.section;
    }
    std::string def = k.defaultValue;
    if (k.kind == shell::KeyKind::Date) def = "01/03/2024";
    expected.push_back(std::string(k.key) + "=" + def);
  }
  EXPECT_EQ(fileLines(path), expected);
  // The globals hold converted values.
  EXPECT_EQ(rt.vars().find("CDRV1")->asText(), ".\\");
  EXPECT_EQ(rt.vars().find("CAMTFIX")->asNumber(), 2);
  EXPECT_EQ(rt.vars().find("CSERVICE")->asNumber(), 0.1);
  EXPECT_EQ(rt.vars().find("CLOCKAC")->asDate(), julianFromYmd(2024, 3, 1));
  EXPECT_EQ(rt.vars().find("CTRACKCODE")->asText(), "8429");
  EXPECT_FALSE(rt.vars().find("CNEEDCALC")->asLogical());
  EXPECT_EQ(rt.vars().find("CUSER")->asText(), "");
  EXPECT_EQ(rt.evaluate("chline + \"|\" + varfile").asText(), "YARD COMPANY NAME|" + path);
}

// A file that holds every key is read, never written: commands that only read leave it (and a
// save another station makes meanwhile) alone. A missing key is added once.
TEST_F(ConfigTest, LoadingAWholeFileWritesNothing) {
  const std::string path = dir.file("kesto.ini");
  ASSERT_TRUE(load(path));
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(load(path));
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced

  std::string text = testsupport::readFile(path);
  const size_t at = text.find("TrackCode=8429\r\n");
  ASSERT_NE(at, std::string::npos);
  text.erase(at, std::string("TrackCode=8429\r\n").size());
  testsupport::writeFile(path, text);
  ASSERT_TRUE(load(path));
  EXPECT_NE(testsupport::readFile(path).find("TrackCode=8429"), std::string::npos);
}

// "Active" says which days are closed: a file that lost it is not taken to have closed up to
// today (an empty date, and the key stays missing until a closing writes it).
TEST_F(ConfigTest, AMissingActiveIsNotMadeUp) {
  const std::string path = dir.file("kesto.ini");
  testsupport::writeFile(path, "[Date]\r\nLock=01/02/2024\r\n");
  ASSERT_TRUE(load(path));
  EXPECT_EQ(rt.vars().find("CLASTAC")->asDate(), kEmptyDate);
  EXPECT_EQ(testsupport::readFile(path).find("Active="), std::string::npos);
  EXPECT_NE(testsupport::readFile(path).find("TrackCode=8429"), std::string::npos);  // other keys are added
}

TEST_F(ConfigTest, ConversionsOfNumbersRatiosAndDates) {
  const std::string path = dir.file("yard.ini");
  testsupport::writeFile(path,
                         "[Misc]\r\nDecimal=3\r\nFactor=abc\r\n[Calc]\r\nDecimal=N\r\nService= 0.25x\r\n"
                         "[Font]\r\nRatio=-2\r\n[Date]\r\nLock=31/02/2024\r\nActive=\r\n");
  ASSERT_TRUE(load(path));
  EXPECT_EQ(rt.vars().find("CAMTFIX")->asNumber(), 3);
  EXPECT_EQ(rt.vars().find("CDECCOR")->asText(), "N");
  EXPECT_EQ(rt.vars().find("CPRNFAC")->asNumber(), 0);
  EXPECT_EQ(rt.vars().find("CSERVICE")->asNumber(), 0.25);
  EXPECT_EQ(rt.vars().find("NFONTRATIO")->asNumber(), 2);
  EXPECT_EQ(rt.vars().find("CLOCKAC")->asDate(), kEmptyDate);
  EXPECT_EQ(rt.vars().find("CLASTAC")->asDate(), kEmptyDate);
  // Money is rounded to CAMTFIX decimals by the strict rule of CDECCOR "N".
  testsupport::ScriptedOperator ui;
  platform::SilentSound sound;
  common::ProgramServices services{ui, sound, {}};
  common::registerProgramFunctions(rt, services);
  EXPECT_EQ(rt.evaluate("xround(2.0005, camtfix)").asNumber(), 2.0);
  EXPECT_EQ(rt.evaluate("xround(2.0006, camtfix)").asNumber(), 2.001);
  for (const char* ratio : {"0", "x"}) {
    testsupport::writeFile(path, std::string("[Font]\r\nRatio=") + ratio + "\r\n");
    ASSERT_TRUE(load(path));
    EXPECT_EQ(rt.vars().find("NFONTRATIO")->asNumber(), 1) << ratio;
  }
}

TEST_F(ConfigTest, SaveIniKeepsTheKeysItDoesNotOwnAndEveryOtherLine) {
  const std::string path = dir.file("kesto.ini");
  testsupport::writeFile(path, "; yard notes\r\n[Misc]\r\nTrack=8429 on\r\nTimeCut=18:00\r\n[Extra]\r\nMine=1\r\n");
  ASSERT_TRUE(load(path));
  rt.vars().find("CHLINE")->mutableText() = "NEW NAME";
  rt.vars().find("CWEDIT")->mutableText() = "changed";
  *rt.vars().find("CAMTFIX") = Value::number(3, -1, 0);
  *rt.vars().find("CLOCKAC") = Value::date(julianFromYmd(2024, 2, 1));
  ASSERT_TRUE(config.saveIni());
  shell::IniFile ini;
  ASSERT_TRUE(ini.load(path));
  EXPECT_EQ(ini.get("data", "NAME"), "NEW NAME");
  EXPECT_EQ(ini.get("Misc", "Track"), "8429 on");  // not written by SAVEINI
  EXPECT_EQ(ini.get("Misc", "TimeCut"), "18:00");
  EXPECT_EQ(ini.get("Misc", "Decimal"), "3");
  EXPECT_EQ(ini.get("Date", "Lock"), "01/02/2024");
  EXPECT_EQ(ini.get("Extra", "Mine"), "1");
  EXPECT_EQ(ini.lines().front(), "; yard notes");
}

// SAVEINI writes the keys whose globals changed into the file as it is at the save: what another
// station wrote since this one read the file ("Active" of a booking, a setting it saved) stays.
TEST_F(ConfigTest, SaveIniLeavesWhatAnotherStationWroteSinceTheStart) {
  const std::string path = dir.file("kesto.ini");
  ASSERT_TRUE(load(path));
  const int other = testsupport::runChild([&] {
    Workspace ows;
    Runtime ort{ows, clock};
    shell::Configuration station{ort, clock};
    std::string problem;
    if (!station.load(path, problem)) return 1;
    *ort.vars().find("CVARPRC") = Value::number(5000, -1, 0);
    return station.writeKey("Date", "Active", "05/01/2024") && station.saveIni() ? 0 : 2;
  });
  ASSERT_EQ(other, 0);
  rt.vars().find("CHLINE")->mutableText() = "NEW NAME";
  ASSERT_TRUE(config.saveIni());
  shell::IniFile ini;
  ASSERT_TRUE(ini.load(path));
  EXPECT_EQ(ini.get("Data", "Name"), "NEW NAME");
  EXPECT_EQ(ini.get("Date", "Active"), "05/01/2024");
  EXPECT_EQ(ini.get("Calc", "Price"), "5000");
  // A key written by writeKey with the value its global holds is not written again.
  *rt.vars().find("CPAGEL") = Value::text("66");
  ASSERT_TRUE(config.writeKey("Misc", "PageL", "66"));
  std::string text = testsupport::readFile(path);
  text.replace(text.find("PageL=66"), 8, "PageL=70");  // edited by hand meanwhile
  testsupport::writeFile(path, text);
  ASSERT_TRUE(config.saveIni());
  ASSERT_TRUE(ini.load(path));
  EXPECT_EQ(ini.get("Misc", "PageL"), "70");
}

// Stations writing one file at once: every key each of them wrote is there afterwards, and the
// file is whole (every read-modify-write holds the file's lock).
TEST_F(ConfigTest, WritersAtOnceKeepEveryKey) {
  constexpr int kStations = 5, kWrites = 20;
  const std::string path = dir.file("kesto.ini");
  ASSERT_TRUE(load(path));
  const std::vector<int> statuses = testsupport::runChildrenAtOnce(kStations, [&](int s) {
    int failures = 0;
    Workspace ows;
    Runtime ort{ows, clock};
    shell::Configuration station{ort, clock};
    std::string problem;
    for (int w = 0; w < kWrites; ++w) {
      if (!station.load(path, problem)) ++failures;
      const std::string name = "S" + std::to_string(s) + "W" + std::to_string(w);
      if (!station.writeKey("Stations", name, std::to_string(w))) ++failures;
      ort.vars().find("CPAGEL")->mutableText() = std::to_string(100 + s * kWrites + w);
      if (!station.saveIni()) ++failures;
    }
    return failures;
  });
  EXPECT_EQ(statuses, std::vector<int>(kStations, 0));
  shell::IniFile ini;
  ASSERT_TRUE(ini.load(path));
  EXPECT_EQ(ini.section("Stations").size(), static_cast<size_t>(kStations * kWrites));
  for (int s = 0; s < kStations; ++s)
    for (int w = 0; w < kWrites; ++w)
      EXPECT_EQ(ini.get("Stations", "S" + std::to_string(s) + "W" + std::to_string(w)), std::to_string(w));
  for (const auto& k : shell::configKeys()) EXPECT_TRUE(ini.get(k.section, k.key)) << k.key;
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary file left
}

TEST_F(ConfigTest, AnotherFileNamedOnTheCommandLineIsTheOnlyOneUsed) {
  std::filesystem::create_directories(dir.file("d/SITE"));
  // The drive map of the file's own installation is not known before it is read; the
  // start-up maps the path with the drives of the environment (here D: given directly).
  platform::PathMap map;
  map.drives['D'] = dir.file("d");
  std::string host = platform::toHostPath("D:\\SITE\\YARD.INI", map);
  ASSERT_TRUE(load(host));
  *rt.vars().find("CHLINE") = Value::text("SITE");
  ASSERT_TRUE(config.saveIni());
  EXPECT_TRUE(std::filesystem::exists(dir.file("d/SITE/yard.ini")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("kesto.ini")));
  EXPECT_EQ(rt.vars().find("VARFILE")->asText(), host);
}

TEST_F(ConfigTest, DrivesAndPortsOfThisHost) {
  const std::string path = dir.file("kesto.ini");
  testsupport::writeFile(path, "[Path]\r\nBackUp=A:\\BACKUP\\\r\n[Drives]\r\nA=/media/floppy\r\n[Ports]\r\nCOM2=/dev/ttyUSB0\r\n");
  ASSERT_TRUE(load(path));
  EXPECT_EQ(config.hostFolder("CDRV3"), "/media/floppy/BACKUP/");
  EXPECT_EQ(config.portDevice("com2"), "/dev/ttyUSB0");
  EXPECT_EQ(config.portDevice("COM1"), "/dev/ttyS0");
  EXPECT_EQ(config.portDevice("COM9"), "");
  // SAVEINI leaves the sections of this program's own alone.
  ASSERT_TRUE(config.saveIni());
  shell::IniFile ini;
  ini.load(path);
  EXPECT_EQ(ini.get("Drives", "A"), "/media/floppy");
}

// The transfer server's network address is read as the user wrote it and never written: a save
// leaves the line as it was, and a file without it stays without it.
TEST_F(ConfigTest, NetworkListenIsReadNeverWritten) {
  struct Case {
    const char* file;
    const char* listen;
    bool inFile;
  } cases[] = {
      {"[Data]\r\nName=YARD\r\n[network]\r\nlisten=0.0.0.0:6021 \r\n", "0.0.0.0:6021", true},
      {"[Data]\r\nName=YARD\r\n[Network]\r\nListen=\r\n", "", true},
      {"[Data]\r\nName=YARD\r\n", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir.file("kesto.ini");
    testsupport::writeFile(path, c.file);
    ASSERT_TRUE(load(path));
    EXPECT_EQ(config.networkListen(), c.listen);
    const std::vector<std::string> before = fileLines(path);
    rt.vars().find("CHLINE")->mutableText() = "OTHER YARD";
    ASSERT_TRUE(config.saveIni());
    std::vector<std::string> after = fileLines(path);
    EXPECT_EQ(std::count(after.begin(), after.end(), "Name=OTHER YARD"), 1);
    std::replace(after.begin(), after.end(), std::string("Name=OTHER YARD"), std::string("Name=YARD"));
    EXPECT_EQ(after, before);
    shell::IniFile ini;
    ASSERT_TRUE(ini.load(path));
    EXPECT_EQ(ini.get("Network", "Listen").has_value(), c.inFile);
  }
}

// A configuration that exists but cannot be read stops the start, and nothing is written over
// it; a failed save leaves the old file whole.
TEST_F(ConfigTest, AnUnreadableFileIsNeverReplaced) {
  const std::string path = dir.file("kesto.ini");
  const std::string settings = "[Path]\r\nData=D:\\DATA\\\r\n";
  testsupport::writeFile(path, settings);
  {
    platform::FailNth hook(platform::IoOp::Read, 1, platform::IoFault::IoError, "kesto.ini");
    platform::ScopedFaultHook installed(hook);
    std::string problem;
    EXPECT_FALSE(config.load(path, problem));
    EXPECT_NE(problem.find(path), std::string::npos) << problem;
    EXPECT_NE(problem.find("Input/output error"), std::string::npos) << problem;
  }
  EXPECT_EQ(testsupport::readFile(path), settings);
  // A folder where the file should be cannot be read either.
  std::filesystem::create_directory(dir.file("folder.ini"));
  std::string problem;
  EXPECT_FALSE(config.load(dir.file("folder.ini"), problem));
  // The first start writes the defaults; a full disk then leaves the old text as it was.
  for (platform::IoOp op : {platform::IoOp::Write, platform::IoOp::Sync, platform::IoOp::Rename}) {
    platform::FailNth hook(op, 1, platform::IoFault::NoSpace);
    platform::ScopedFaultHook installed(hook);
    EXPECT_FALSE(config.load(path, problem));
    EXPECT_NE(problem.find("No space left"), std::string::npos) << problem;
    EXPECT_EQ(testsupport::readFile(path), settings);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  }
}

// A station without a file declares the globals it names as a file that lacks their keys sets
// them: the same value, type and decimals as load() gives, for every kind of key.
TEST_F(ConfigTest, DefaultsWithoutAFileAreThoseOfAnEmptyFile) {
  std::vector<std::string> names = {"CUSER", "CTRUSTEE", "CNEEDCALC"};
  for (const auto& k : shell::configKeys()) names.push_back(k.global);
  Workspace bareWs;
  Runtime bare{bareWs, clock};
  shell::Configuration station{bare, clock};
  station.declareDefaults(names);
  ASSERT_TRUE(load(dir.file("kesto.ini")));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Value* loaded = rt.vars().find(name);
    const Value* declared = bare.vars().find(name);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(declared, nullptr);
    EXPECT_EQ(declared->typeLetter(), loaded->typeLetter());
    EXPECT_EQ(displayText(*declared), displayText(*loaded));
    if (loaded->type() == Value::Type::Number) EXPECT_EQ(declared->decimals(), loaded->decimals());
  }
  EXPECT_EQ(bare.vars().find("VARFILE"), nullptr);
  EXPECT_THROW(station.declareDefaults({"CNOSUCH"}), std::invalid_argument);
}

}  // namespace
