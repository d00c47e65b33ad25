#include "shell/folder_setting.h"

#include <gtest/gtest.h>

namespace {

// A drive-letter folder is kept in upper case; a folder of this host, relative or absolute,
// keeps the case it was typed in; either separator closes a folder.
TEST(FolderSetting, OnlyDriveLetterFoldersAreUpperCased) {
  const struct {
    const char* typed;
    const char* kept;
    bool complete;
  } cases[] = {
      {"d:\\data\\", "D:\\DATA\\", true},
      {"d:\\data", "D:\\DATA", false},
      {"/srv/yard/tables/   ", "/srv/yard/tables/", true},
      {"/srv/yard/tables", "/srv/yard/tables", false},
      {".\\work\\", ".\\work\\", true},
      {"tables/Library/", "tables/Library/", true},
      {"   ", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::folderAsKept(c.typed), c.kept) << c.typed;
    EXPECT_EQ(shell::folderComplete(c.typed), c.complete) << c.typed;
  }
}

}  // namespace
