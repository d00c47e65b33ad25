// A booking holds the closing lock around its writes; a station that cannot have the lock file
// books nothing and says which file it could not open.
#include "storage/closing_lock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scripted_operator.h"
#include "support/test_support.h"
#include "xbase/codepage.h"

namespace {

TEST(ClosingLock, NoLockFileNoBooking) {
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    bool blocked;  // closing.lck is a folder: the file cannot be had
  } cases[] = {{"the lock file there", false}, {"the lock file not to be had", true}};
  for (const Case& c : cases) {
    const std::string folder = dir.file(c.blocked ? "blocked" : "open");
    std::filesystem::create_directories(folder);
    if (c.blocked) std::filesystem::create_directories(folder + "/closing.lck");
    storage::ClosingLock lock(folder);
    testsupport::ScriptedOperator ui;
    {
      storage::BookingHold hold(&lock, {}, ui);
      EXPECT_EQ(hold.held(), !c.blocked) << c.name;
    }
    ASSERT_EQ(ui.said.size(), c.blocked ? 1u : 0u) << c.name;
    if (c.blocked) EXPECT_NE(ui.said[0].text.find(folder + "/closing.lck"), std::string::npos) << ui.said[0].text;
  }
}

}  // namespace
