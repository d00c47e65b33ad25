#include <gtest/gtest.h>

#include "platform/file.h"
#include "support/test_support.h"

namespace {

using platform::File;

TEST(FileLock, RangeLocksOfTwoOpenFilesConflictAndSurviveOtherCloses) {
  testsupport::TempDir dir;
  File a, b, c;
  ASSERT_TRUE(a.create(dir.file("t.dbf")));
  ASSERT_TRUE(b.open(dir.file("t.dbf"), File::Access::ReadWrite));
  ASSERT_TRUE(a.tryLockRange(1000000005, 1, File::LockKind::Exclusive));
  EXPECT_FALSE(b.tryLockRange(1000000005, 1, File::LockKind::Exclusive));
  EXPECT_TRUE(b.tryLockRange(1000000006, 1, File::LockKind::Exclusive));
  // Closing a third descriptor of the same file must not drop a's lock (it would with
  // classic POSIX record locks).
  ASSERT_TRUE(c.open(dir.file("t.dbf"), File::Access::ReadOnly));
  c.close();
  EXPECT_FALSE(b.tryLockRange(1000000005, 1, File::LockKind::Exclusive));
  a.unlockRange(1000000005, 1);
  EXPECT_TRUE(b.tryLockRange(1000000005, 1, File::LockKind::Exclusive));
  // Shared locks coexist; an exclusive one is refused while they are held.
  EXPECT_TRUE(a.tryLockRange(2000, 1, File::LockKind::Shared));
  EXPECT_TRUE(c.open(dir.file("t.dbf"), File::Access::ReadWrite));
  EXPECT_TRUE(c.tryLockRange(2000, 1, File::LockKind::Shared));
  EXPECT_FALSE(b.tryLockRange(2000, 1, File::LockKind::Exclusive));
}

TEST(FileLock, WholeFileOpenLocks) {
  testsupport::TempDir dir;
  File a, b;
  ASSERT_TRUE(a.create(dir.file("t.dbf")));
  ASSERT_TRUE(b.open(dir.file("t.dbf"), File::Access::ReadWrite));
  ASSERT_TRUE(a.tryFlock(File::LockKind::Shared));
  EXPECT_TRUE(b.tryFlock(File::LockKind::Shared));
  File c;
  ASSERT_TRUE(c.open(dir.file("t.dbf"), File::Access::ReadWrite));
  EXPECT_FALSE(c.tryFlock(File::LockKind::Exclusive));
  a.close();
  b.close();
  EXPECT_TRUE(c.tryFlock(File::LockKind::Exclusive));
}

}  // namespace
