#include "platform/file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/fault_hook.h"
#include "support/sync_watch.h"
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

using platform::SyncScope;
using testsupport::SyncWatch;

uint64_t deviceOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_dev) : 0;
}

std::vector<SyncWatch::Sync> sorted(std::vector<SyncWatch::Sync> syncs) {
  std::sort(syncs.begin(), syncs.end(), [](const auto& x, const auto& y) { return x.path < y.path; });
  return syncs;
}

// A joint sync syncs each filesystem it touches: several files of one by one syncfs(), a file
// alone on its own by itself. What it reports is what the system calls did, so files marked
// synced without a call show here as never synced. The filesystems are the hook's (device ids
// it gives), so the grouping is seen on a machine with one filesystem.
TEST(File, AJointSyncSyncsEachFilesystemItTouches) {
  struct Placed {
    const char* file;
    uint64_t device;  // 0: where the folder really is
  };
  struct Expected {
    SyncScope scope;
    const char* file;  // the one the call was made on
    uint64_t device;
  };
  struct Case {
    const char* name;
    std::vector<Placed> files;
    std::vector<Expected> syncs;
  } cases[] = {
      {"one file", {{"a", 0}}, {{SyncScope::File, "a", 0}}},
      {"three files of one filesystem", {{"a", 0}, {"b", 0}, {"c", 0}}, {{SyncScope::Filesystem, "a", 0}}},
      {"two filesystems, one of them with one file",
       {{"a", 11}, {"b", 12}, {"c", 11}},
       {{SyncScope::Filesystem, "a", 11}, {SyncScope::File, "b", 12}}},
      {"two filesystems with two files each",
       {{"a", 11}, {"b", 12}, {"c", 11}, {"d", 12}},
       {{SyncScope::Filesystem, "a", 11}, {SyncScope::Filesystem, "b", 12}}},
      {"each file alone", {{"a", 11}, {"b", 12}}, {{SyncScope::File, "a", 11}, {SyncScope::File, "b", 12}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    SyncWatch watch;
    std::vector<platform::File> files(c.files.size());
    std::vector<platform::File*> all;
    for (size_t i = 0; i < files.size(); ++i) {
      ASSERT_TRUE(files[i].create(dir.file(c.files[i].file)));
      if (c.files[i].device) watch.place("/" + std::string(c.files[i].file), c.files[i].device);
      all.push_back(&files[i]);
    }
    platform::ScopedFaultHook installed(watch);
    for (platform::File& f : files) f.writeAt(0, "x", 1);
    ASSERT_EQ(watch.unsynced().size(), files.size());
    platform::syncTogether(all);
    EXPECT_EQ(watch.unsynced(), std::vector<std::string>());
    for (platform::File& f : files) EXPECT_FALSE(f.needsSync()) << f.path();
    std::vector<SyncWatch::Sync> expected;
    for (const Expected& e : c.syncs)
      expected.push_back({e.scope, dir.file(e.file), e.device ? e.device : deviceOf(dir.path())});
    EXPECT_EQ(sorted(watch.syncs()), expected);
  }
}

// The same on two real filesystems: the system's temporary folder and a second one.
TEST(File, AJointSyncOnTwoRealFilesystemsSyncsBoth) {
  const std::string second = testsupport::secondFilesystem();
  if (second.empty()) GTEST_SKIP() << "this machine has no writable folder on a second filesystem (/dev/shm)";
  testsupport::TempDir here, there(second);
  SyncWatch watch;
  platform::File a, b, c;
  ASSERT_TRUE(a.create(here.file("a")));
  ASSERT_TRUE(b.create(here.file("b")));
  ASSERT_TRUE(c.create(there.file("c")));
  platform::ScopedFaultHook installed(watch);
  for (platform::File* f : {&a, &b, &c}) f->writeAt(0, "x", 1);
  platform::syncTogether({&a, &b, &c});
  EXPECT_EQ(watch.unsynced(), std::vector<std::string>());
  EXPECT_EQ(sorted(watch.syncs()),
            sorted({{SyncScope::Filesystem, here.file("a"), deviceOf(here.path())},
                    {SyncScope::File, there.file("c"), deviceOf(there.path())}}));
}

// An atomic replacement is durable when it returns: the new contents synced before the rename,
// the folder synced after it.
TEST(File, AnAtomicWriteIsDurableWhenItReturns) {
  testsupport::TempDir dir;
  SyncWatch watch;
  platform::ScopedFaultHook installed(watch);
  int error = 0;
  ASSERT_TRUE(platform::writeFileAtomically(dir.file("config.ini"), "[Date]\r\n", error));
  EXPECT_EQ(watch.unsynced(), std::vector<std::string>());
  EXPECT_EQ(watch.filesWritten(), 1u);
  ASSERT_EQ(watch.syncs().size(), 2u);
  EXPECT_EQ(watch.syncs()[1].path, dir.path());
}

// Opening a file that may be missing makes it empty then, and otherwise keeps what it holds; a
// path that cannot be a file is refused with the system's reason.
TEST(File, OpenOrCreateKeepsWhatIsThereAndMakesWhatIsNot) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.file("folder"));
  testsupport::writeFile(dir.file("held"), "running 20240301\n");
  const struct {
    const char* name;
    bool opens;
    int error;
    const char* contents;  // after the open
  } cases[] = {{"held", true, 0, "running 20240301\n"},
               {"missing", true, 0, ""},
               {"folder", false, EISDIR, nullptr},
               {"nowhere/file", false, ENOENT, nullptr}};
  for (const auto& c : cases) {
    platform::File f;
    EXPECT_EQ(f.openOrCreate(dir.file(c.name)), c.opens) << c.name;
    EXPECT_EQ(f.errorCode(), c.error) << c.name;
    if (!c.contents) continue;
    f.writeAt(f.size(), "x", 1);
    f.close();
    EXPECT_EQ(testsupport::readFile(dir.file(c.name)), std::string(c.contents) + "x") << c.name;
  }
}

}  // namespace
