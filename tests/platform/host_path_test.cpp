/*
 * Tests how Windows-style folder texts become host paths, how existing files are found regardless
 * of case, and which names count as plain file names.
 */
#include "platform/host_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_support.h"

namespace {

// Backslashes become slashes. A relative text is placed under workDir, and a drive letter is
// looked up in drives in either case. An unmapped drive such as E: stays as a folder name under
// workDir.
TEST(HostPath, MapsWindowsFoldersToHostPaths) {
  platform::PathMap map;
  map.workDir = "/srv/yard";
  map.drives['A'] = "/media/floppy";
  map.drives['D'] = "/data/d";
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {".\\", "/srv/yard/"},
      {".\\DATA\\", "/srv/yard/DATA/"},
      {"DATA\\WDATA1.DBF", "/srv/yard/DATA/WDATA1.DBF"},
      {"A:\\", "/media/floppy/"},
      {"a:\\SEND\\", "/media/floppy/SEND/"},
      {"D:\\DATA\\", "/data/d/DATA/"},
      {"E:\\X\\", "/srv/yard/E:/X/"},
      {"/abs/path/", "/abs/path/"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::toHostPath(c.in, map), c.out) << c.in;
}

TEST(HostPath, MatchesFileNamesWithoutRegardToCase) {
  testsupport::TempDir dir;
  std::ofstream(dir.file("Wdata1.DBF")) << "x";
  EXPECT_EQ(platform::resolveNoCase(dir.file("WDATA1.dbf")), dir.file("Wdata1.DBF"));
  EXPECT_EQ(platform::resolveNoCase(dir.file("wdata1.dbf")), dir.file("Wdata1.DBF"));
  // A file that does not exist yet is named in lower case.
  EXPECT_EQ(platform::resolveNoCase(dir.file("STATUS.NTX")), dir.file("status.ntx"));
  // Folders on the way match without regard to case too.
  std::filesystem::create_directories(dir.file("tables/library"));
  std::ofstream(dir.file("tables/library/main.bmp")) << "x";
  EXPECT_EQ(platform::resolveNoCase(dir.file("Tables/LIBRARY/MAIN.BMP")), dir.file("tables/library/main.bmp"));
  // When a folder on the way does not exist, the rest of the path is kept as written.
  EXPECT_EQ(platform::resolveNoCase(dir.file("tables/IMAGE/new.bmp")), dir.file("tables/IMAGE/new.bmp"));
}

TEST(HostPath, PlainFileNamesCannotLeaveTheirFolder) {
  for (const char* ok : {"P_ADMIN", "r_user1.dbf"}) EXPECT_TRUE(platform::isPlainFileName(ok)) << ok;
  // Empty and dot names are refused, as are names with either separator or a drive colon.
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x"})
    EXPECT_FALSE(platform::isPlainFileName(bad)) << bad;
}

}  // namespace
