/*
 * Marks a table run that carries a fault as failed with no records counted, and shows the fault.
 */
#include "storage/set_run.h"

namespace storage {

TableRun finishedRun(TableRun run, common::OperatorInterface& ui, const std::string& title) {
  if (!run.fault.empty()) {
    run.state = TableRun::State::Failed;
    run.records = 0;
    ui.message(run.fault, title);
  }
  return run;
}

}  // namespace storage
