/*
 * Keeps a hold in a child process while the parent runs meanwhile: the child reports on one pipe
 * whether it holds, then waits on the other pipe until the parent has finished.
 */
#include "support/held_elsewhere.h"

#include "support/test_support.h"
#include "xbase/dbf_table.h"

namespace testsupport {

int whileHeldElsewhere(const std::function<bool()>& hold, const std::function<void()>& meanwhile) {
  Pipe holding, done;
  const std::vector<int> status = runChildrenAtOnce(
      1,
      [&](int) {
        const bool held = hold();
        holding.send(held ? 'h' : 'n');
        // Without a hold the child exits 1, and the parent, reading 'n', skips meanwhile.
        if (!held) return 1;
        done.receive();
        return 0;
      },
      [&] {
        if (holding.receive() != 'h') return;
        meanwhile();
        done.send('d');
      });
  return status.front();
}

int whileHeldElsewhere(const std::string& path, const std::function<void()>& meanwhile) {
  xbase::DbfTable held;
  return whileHeldElsewhere([&] { return held.open(path, xbase::OpenMode::Shared) == xbase::OpenResult::Opened; },
                            meanwhile);
}

}  // namespace testsupport
