// A booking holds the closing lock around its writes; a station that cannot have the lock file
// books nothing and says which file it could not open. Stations that find the file missing make
// it, none cutting what another wrote there.
#include "storage/closing_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/fault_hook.h"
#include "support/pause_at.h"
#include "support/scripted_operator.h"
#include "support/test_support.h"
#include "xbase/codepage.h"
#include "xbase/date.h"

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

// Two stations meet the lock file missing at once. One makes it and records its closing there
// while the other is about to make it too: the record stays whole, and the other's booking is
// had.
TEST(ClosingLock, StationsMakingTheLockFileAtOnceKeepWhatIsWritten) {
  testsupport::TempDir dir;
  storage::ClosingRecord record;
  record.state = "completed";
  record.first = xbase::julianFromDtos("20240301");
  record.last = xbase::julianFromDtos("20240310");
  record.user = "ADMIN";
  record.host = "scale1";
  record.start = "10/03/2024 18:00:00";
  testsupport::Pipe toParent, toCloser, toBooker;
  const std::vector<int> statuses = testsupport::runChildrenAtOnce(
      2,
      [&](int station) {
        storage::ClosingLock lock(dir.path());
        if (station == 0) {
          toCloser.receive();
          const bool recorded = lock.acquireRun({}) && lock.write(record);
          lock.releaseAll();
          toParent.send('w');
          return recorded ? 0 : 1;
        }
        testsupport::PauseAt held(platform::IoOp::Create, dir.file("closing.lck"), toParent, toBooker);
        platform::ScopedFaultHook installed(held);
        return lock.holdBooking({}) ? 0 : 2;
      },
      [&] {
        EXPECT_EQ(toParent.receive(), 'p');  // the booker found no file and is about to make it
        toCloser.send('g');
        EXPECT_EQ(toParent.receive(), 'w');  // the closer made it and recorded its run
        toBooker.send('g');
      });
  EXPECT_EQ(statuses, std::vector<int>({0, 0}));
  storage::ClosingLock lock(dir.path());
  std::string fault;
  const std::optional<storage::ClosingRecord> kept = lock.read(&fault);
  ASSERT_TRUE(kept) << fault;
  EXPECT_EQ(storage::ClosingLock::describe(*kept), storage::ClosingLock::describe(record));
  EXPECT_EQ(kept->state, record.state);
}

}  // namespace
