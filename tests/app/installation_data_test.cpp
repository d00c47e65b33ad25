// Where the programs take the files of a new installation from: the folder YARDSCALE_DATA names,
// else share/yardscale beside their own folder, as installed under a prefix; never the sources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "app/installation.h"
#include "platform/process.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Sets or clears YARDSCALE_DATA for the life of the object.
class DataVariable {
 public:
  explicit DataVariable(const std::optional<std::string>& value) {
    if (const char* old = std::getenv("YARDSCALE_DATA")) old_ = old;
    if (value) ::setenv("YARDSCALE_DATA", value->c_str(), 1);
    else ::unsetenv("YARDSCALE_DATA");
  }
  ~DataVariable() {
    if (old_) ::setenv("YARDSCALE_DATA", old_->c_str(), 1);
    else ::unsetenv("YARDSCALE_DATA");
  }

 private:
  std::optional<std::string> old_;
};

// A data folder of its own: one picture, one form, one report definition.
void writeDataFolder(const std::string& folder) {
  for (const char* sub : {"library", "forms", "reports"}) fs::create_directories(fs::path(folder) / sub);
  testsupport::writeFile(folder + "/library/own.bmp", "BM");
  testsupport::writeFile(folder + "/forms/Ticket7.txt", "own form\r\n");
  testsupport::writeFile(folder + "/reports/own01.txt", "own report\r\n");
}

TEST(InstallationData, TheVariableNamesTheFolderElseTheProgramsOwnShare) {
  testsupport::TempDir dir;
  writeDataFolder(dir.file("own"));
  fs::create_directories(dir.file("bare"));
  const std::string beside = (fs::path(platform::executablePath()).parent_path() / "../share/yardscale").lexically_normal();
  struct Case {
    const char* what;
    std::optional<std::string> variable;
    std::string folder;  // empty: none found
  };
  const Case cases[] = {
      {"a folder named", dir.file("own"), dir.file("own")},
      {"a folder without pictures", dir.file("bare"), ""},
      {"no variable", std::nullopt, beside},
      {"an empty variable", "", beside},
  };
  for (const Case& c : cases) {
    DataVariable variable(c.variable);
    EXPECT_EQ(app::installationDataFolder(), c.folder) << c.what;
  }
}

TEST(InstallationData, ANamedFolderIsWhatANewInstallationReceives) {
  testsupport::TempDir dir;
  writeDataFolder(dir.file("own"));
  fs::create_directories(dir.file("tables/library"));
  DataVariable variable(dir.file("own"));
  std::ostringstream log;
  app::copyInstallationFiles(dir.file("tables/"), log);
  EXPECT_TRUE(fs::exists(dir.file("tables/library/own.bmp"))) << log.str();
  EXPECT_EQ(testsupport::readFile(dir.file("tables/ticket7.txt")), "own form\r\n");
  EXPECT_TRUE(fs::exists(dir.file("tables/own01.txt")));
  EXPECT_FALSE(fs::exists(dir.file("tables/library/MAIN.BMP"))) << "a file of the shipped folder";
}

// The tool copied into PREFIX/bin as a package installs it, with PREFIX/share/yardscale beside:
// init takes the files from there (and from nowhere else, not the sources it was built from).
TEST(InstallationData, AnInstalledToolTakesThePrefixsShare) {
  testsupport::TempDir dir;
  const std::string prefix = dir.file("usr");
  fs::create_directories(prefix + "/bin");
  fs::copy_file(YARDSCALE_TOOL, prefix + "/bin/yardscale-tool");
  writeDataFolder(prefix + "/share/yardscale");
  testsupport::writeFile(dir.file("admin"), "ADMIN\nSECRET\n");
  DataVariable variable(std::nullopt);
  const platform::ProcessResult r =
      platform::runProcess(prefix + "/bin/yardscale-tool", {"init", dir.file("yard"), "--admin-file", dir.file("admin")});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::exists(dir.file("yard/tables/library/own.bmp"))) << r.output;
  EXPECT_EQ(testsupport::readFile(dir.file("yard/tables/ticket7.txt")), "own form\r\n");
  EXPECT_FALSE(fs::exists(dir.file("yard/tables/library/MAIN.BMP"))) << "a picture of the sources";
}

}  // namespace
