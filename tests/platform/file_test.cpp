#include "platform/file.h"

#include <gtest/gtest.h>

#include "platform/fault_hook.h"
#include "support/test_support.h"

namespace {

// Files written since their last sync are synced together; a failure names its file, and the
// files stay marked as needing a sync.
TEST(File, SyncTogetherSyncsWhatWasWrittenAndNamesAFailure) {
  testsupport::TempDir dir;
  platform::File a, b;
  ASSERT_TRUE(a.create(dir.file("a")));
  ASSERT_TRUE(b.create(dir.file("b")));
  EXPECT_FALSE(a.needsSync());
  a.writeAt(0, "x", 1);
  b.writeAt(0, "y", 1);
  EXPECT_TRUE(a.needsSync() && b.needsSync());
  {
    platform::FailNth hook(platform::IoOp::Sync, 1, platform::IoFault::IoError, "/b");
    platform::ScopedFaultHook installed(hook);
    try {
      platform::syncTogether({&a, &b});
      FAIL() << "no error";
    } catch (const platform::IoError& e) {
      EXPECT_EQ(e.path(), dir.file("b"));
      EXPECT_EQ(e.code().value(), EIO);
    }
    EXPECT_TRUE(a.needsSync() && b.needsSync());
  }
  platform::syncTogether({&a, &b});
  EXPECT_FALSE(a.needsSync() || b.needsSync());
  platform::syncTogether({});
}

}  // namespace
