// A station whose open of a table is under way while a maintenance run replaces the table: it
// lands on the new table, whichever moment its lock is granted.
#include "storage/table_replacement.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/fault_hook.h"
#include "support/pause_at.h"
#include "support/test_support.h"
#include "xbase/runtime.h"
#include "xbase/workspace.h"

namespace {

using namespace xbase;

TEST(TableReplacement, AStationOpeningMeanwhileLandsOnTheNewTable) {
  testsupport::TempDir dir;
  const std::string path = dir.file("stock.dbf"), index = dir.file("stock.ntx");
  DbfTable::create(path, {{"CODE", 'C', 10, 0}});
  {
    DbfTable t;
    t.open(path, OpenMode::Exclusive);
    for (const char* code : {"KEPT", "GONE", "ALSO KEPT"}) {
      t.appendBlank();
      t.put(0, Value::text(code));
      t.setDeleted(std::string(code) == "GONE");
    }
  }
  testsupport::Pipe opened, goOn;
  const std::vector<int> status = testsupport::runChildrenAtOnce(
      1,
      [&](int) {
        // The station: its open of the old file waits at the lock until the run is over.
        testsupport::PauseAt pause(platform::IoOp::Lock, path, opened, goOn);
        platform::ScopedFaultHook installed(pause);
        DbfTable t;
        if (t.open(path, OpenMode::Shared) != OpenResult::Opened) return 2;
        if (t.recCount() != 2) return 1;
        t.goTo(2);
        return t.get(0).asText() == "ALSO KEPT " ? 0 : 1;
      },
      [&] {
        opened.receive();
        Workspace ws;
        platform::SystemClock clock;
        Runtime rt(ws, clock);
        WorkArea& held = ws.area(1);
        ASSERT_EQ(held.use(path, OpenMode::Exclusive), OpenResult::Opened);
        const storage::Replacement r = storage::replaceTable(
            held,
            [](DbfTable& old, const storage::RecordSink& write) {
              for (uint32_t n = 1; n <= old.recCount(); ++n) {
                old.goTo(n);
                if (!old.deleted()) write(std::string_view(old.recordData(), old.recordLength()));
              }
            },
            {{index, "CODE"}});
        EXPECT_TRUE(r.done) << r.fault;
        EXPECT_TRUE(r.rewritten);
        goOn.send('g');
      });
  EXPECT_EQ(status, std::vector<int>{0}) << "1: the station read the replaced file";
}

}  // namespace
