/*
 * Tests how the program finds and remembers its configuration. userConfigHome chooses the user's
 * configuration folder from an XDG value and a home folder. locateConfiguration tries a
 * command-line argument, then the user's own file or a pointer file, then the working folder's
 * KESTO.INI, and reports which one it found or a problem. rememberConfiguration writes the pointer
 * that the next start finds, and configurationFileProblem refuses files that are not
 * configurations. The fixture builds a scratch machine (conf, cwd, yard) and passes conf and cwd
 * as LookupPlaces, so each case writes its files and then looks up.
 */
#include "app/config_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "shell/ini_file.h"
#include "support/test_support.h"
#include "xbase/codepage.h"

namespace {

namespace fs = std::filesystem;
using Found = app::ConfigLocation::Found;

// Each row gives the XDG value, the home folder and the folder expected. An XDG value that is
// unset, empty or relative falls back to home plus "/.config", and an unset or empty home then
// gives an empty result.
TEST(ConfigLocationTest, TheUsersConfigurationFolder) {
  const struct {
    const char* xdg;
    const char* home;
    std::string expected;
  } cases[] = {
      {"/x/conf", "/home/somchai", "/x/conf"},
      {nullptr, "/home/somchai", "/home/somchai/.config"},
      {"", "/home/somchai", "/home/somchai/.config"},      // empty: as unset
      {"conf", "/home/somchai", "/home/somchai/.config"},  // relative: ignored
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::userConfigHome(c.xdg, c.home), c.expected)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

// The files of a scratch machine: the user's configuration folder "conf", the working folder
// "cwd", and an installation "yard"; each case writes some of them and looks up.
class ConfigLookupTest : public ::testing::Test {
 protected:
  // Made for every test, so lookups always have all three folders, even in cases that write no
  // files.
  ConfigLookupTest() {
    for (const char* d : {"conf", "cwd", "yard"}) fs::create_directories(dir.file(d));
  }
  // Writes each file at its path under the scratch folder, making missing parents first. The text
  // "(folder)" makes a folder at that path instead, which puts a folder where the user's file
  // belongs.
  app::ConfigLocation locate(const std::map<std::string, std::string>& files, const std::vector<std::string>& args) {
    for (const auto& [name, text] : files) {
      fs::create_directories(fs::path(dir.file(name)).parent_path());
      if (text == "(folder)") fs::create_directories(dir.file(name));
      else testsupport::writeFile(dir.file(name), text);
    }
    // Uses the fixture's places as they are at call time, so a test can change them first, as the
    // no-home test clears configHome.
    return app::locateConfiguration(args, places);
  }
  testsupport::TempDir dir;
  // conf is the user's configuration folder and cwd the working folder; yard is only a target that
  // pointers name.
  app::LookupPlaces places{dir.file("conf"), dir.file("cwd")};
};

TEST_F(ConfigLookupTest, WhereTheConfigurationIsFound) {
  // A minimal configuration text, written into whichever candidate files a case needs, so each one
  // is a plausible configuration.
  const std::string config = "[Path]\r\nTable=.\\\r\n";
  const struct {
    const char* what;
    std::map<std::string, std::string> files;
    std::vector<std::string> args;
    Found found;
    std::string path;           // "@" stands for the scratch folder
    std::string workingFolder;  // likewise
    const char* problemNames;   // a text the problem holds
  } cases[] = {
      {"nothing anywhere", {}, {}, Found::None, "", "", nullptr},
      {"an empty argument is none", {}, {""}, Found::None, "", "", nullptr},
      {"an argument, even of a file still to be made",
       {{"cwd/KESTO.INI", config}, {"conf/yardscale/kesto.ini", config}}, {"/srv/other.ini"}, Found::Argument,
       "/srv/other.ini", "", nullptr},
      {"the working folder's, in capitals as yards have it", {{"cwd/KESTO.INI", config}}, {}, Found::WorkingFolder,
       ".\\KESTO.INI", "", nullptr},
      {"the working folder's, in small letters", {{"cwd/kesto.ini", config}}, {}, Found::WorkingFolder, ".\\KESTO.INI",
       "", nullptr},
      {"another file of the working folder is none", {{"cwd/kesto.bak", config}}, {}, Found::None, "", "", nullptr},
      {"the user's own configuration, before the working folder's",
       {{"cwd/KESTO.INI", config}, {"conf/yardscale/kesto.ini", config}}, {}, Found::UserFile,
       "@/conf/yardscale/kesto.ini", "", nullptr},
      {"the user's pointer, used from the installation's folder",
       {{"yard/kesto.ini", config}, {"conf/yardscale/kesto.ini", "[Installation]\r\nConfiguration=@/yard/kesto.ini\r\n"}},
       {}, Found::UserPointer, "@/yard/kesto.ini", "@/yard", nullptr},
      {"a pointer written relative to its own folder",
       {{"yard/kesto.ini", config}, {"conf/yardscale/kesto.ini", "[installation]\r\nconfiguration=../../yard/kesto.ini\r\n"}},
       {}, Found::UserPointer, "@/yard/kesto.ini", "@/yard", nullptr},
      {"a pointer at nothing (an installation's folder not mounted)",
       {{"cwd/KESTO.INI", config}, {"conf/yardscale/kesto.ini", "[Installation]\r\nConfiguration=@/gone/kesto.ini\r\n"}},
       {}, Found::Fault, "", "", "@/gone/kesto.ini"},
      {"a pointer naming no file", {{"conf/yardscale/kesto.ini", "[Installation]\r\nConfiguration=\r\n"}}, {},
       Found::Fault, "", "", "@/conf/yardscale/kesto.ini"},
      {"a folder where the user's file belongs", {{"conf/yardscale/kesto.ini", "(folder)"}}, {}, Found::Fault, "", "",
       "@/conf/yardscale/kesto.ini"},
  };
  // Replaces every '@' with the scratch folder, so expected paths and pointer texts can name files
  // there; "@/yard" becomes the TempDir path followed by "/yard".
  auto scratch = [this](std::string text) {
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir.path());
    return text;
  };
  for (const auto& c : cases) {
    // Each case starts from an empty scratch folder. Otherwise a file left by an earlier case,
    // such as a user file, would be found first and hide the working folder's.
    fs::remove_all(dir.path());
    for (const char* d : {"conf", "cwd", "yard"}) fs::create_directories(dir.file(d));
    std::map<std::string, std::string> files;
    for (const auto& [name, text] : c.files) files[name] = scratch(text);
    const app::ConfigLocation where = locate(files, c.args);
    EXPECT_EQ(where.found, c.found) << c.what;
    EXPECT_EQ(where.path, scratch(c.path)) << c.what;
    EXPECT_EQ(where.workingFolder, scratch(c.workingFolder)) << c.what;
    // Without problemNames the problem must be empty. The find check that follows then searches
    // for an empty string, which std::string reports at position 0, so that check only constrains
    // cases that name a text.
    const std::string named = c.problemNames ? scratch(c.problemNames) : std::string();
    EXPECT_EQ(where.problem.empty(), named.empty()) << c.what;
    EXPECT_NE(where.problem.find(named), std::string::npos) << c.what << ": " << where.problem;
  }
}

// With no configuration home, neither the user's file nor a pointer can be looked for. Lookup then
// finds only the working folder's file, here spelled Kesto.ini, and remembering fails with a
// problem text.
TEST_F(ConfigLookupTest, WithoutAHomeOnlyTheWorkingFolderIsLookedIn) {
  places.configHome.clear();
  EXPECT_EQ(locate({}, {}).found, Found::None);
  EXPECT_EQ(locate({{"cwd/Kesto.ini", "[Path]\r\n"}}, {}).found, Found::WorkingFolder);
  std::string problem;
  EXPECT_FALSE(app::rememberConfiguration(dir.file("yard/kesto.ini"), places, problem));
  EXPECT_FALSE(problem.empty());
}

// What the first start remembers is found by the next start: the pointer, in the user's folder
// made for it, names the configuration by its full path.
TEST_F(ConfigLookupTest, ARememberedConfigurationIsFoundNextTime) {
  // This folder does not exist yet, so rememberConfiguration must create conf/new/yardscale to
  // hold the pointer.
  places.configHome = dir.file("conf/new");
  testsupport::writeFile(dir.file("yard/kesto.ini"), "[Path]\r\nTable=.\\\r\n");
  std::string problem;
  // The relative path resolves from the working folder: cwd/../yard/kesto.ini is the yard's file,
  // and the pointer must hold its full path.
  ASSERT_TRUE(app::rememberConfiguration("../yard/kesto.ini", places, problem)) << problem;
  shell::IniFile pointer;
  ASSERT_TRUE(pointer.load(dir.file("conf/new/yardscale/kesto.ini")));
  EXPECT_EQ(pointer.get("Installation", "Configuration").value_or("(none)"), dir.file("yard/kesto.ini"));
  // A working-folder KESTO.INI is present as well, so finding UserPointer shows that the pointer
  // is preferred over it.
  const app::ConfigLocation where = locate({{"cwd/KESTO.INI", "[Path]\r\n"}}, {});
  EXPECT_EQ(where.found, Found::UserPointer);
  EXPECT_EQ(where.path, dir.file("yard/kesto.ini"));
  // The configuration itself is left as it was.
  EXPECT_EQ(testsupport::readFile(dir.file("yard/kesto.ini")), "[Path]\r\nTable=.\\\r\n");
}

// A file chosen as an existing configuration must be one: an unrelated INI file would be filled
// with the program's keys.
TEST_F(ConfigLookupTest, AChosenFileMustBeAConfiguration) {
  const struct {
    const char* what;
    const char* text;  // nullptr: no file
    bool usable;
  } cases[] = {
      {"a configuration", "[Data]\r\nName=X\r\n[path]\r\ntable=D:\\DATA\\\r\n", true},
      {"another program's settings", "[Window]\r\nWidth=80\r\n", false},
      {"an empty file", "", false},
      {"no file", nullptr, false},
  };
  for (const auto& c : cases) {
    const std::string file = dir.file("chosen.ini");
    fs::remove(file);
    if (c.text) testsupport::writeFile(file, c.text);
    // An empty problem means the file is usable. A file with the program's sections passes;
    // another program's settings, an empty file or a missing file all give a problem.
    const std::string problem = app::configurationFileProblem(file);
    // Problem texts are in CP874 and are converted to UTF-8 only for printing.
    EXPECT_EQ(problem.empty(), c.usable) << c.what << ": " << xbase::cp874ToUtf8(problem);
    if (!c.usable) {
      // Each refusal must name the chosen file's path.
      EXPECT_NE(problem.find(file), std::string::npos) << c.what;
    }
  }
}

}  // namespace
