// What a backup, deletion or restore did with each table of its run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/operator_interface.h"

namespace storage {

struct TableRun {
  enum class State {
    Done,
    Missing,    // the table or its backup file is not there
    Kept,       // the operator answered No: the table was left as it was
    InUse,      // not to be had within the wait
    Damaged,    // a file read is damaged (fault says which and how)
    Failed,     // writing failed (fault says which file and how)
    Cancelled,  // not started after a Cancel
    NotRun,     // the run was refused before any table
  };
  std::string table;  // the table or file as the lines name it
  State state = State::NotRun;
  uint32_t records = 0;  // records copied, removed or restored
  std::string fault;     // code page 874
};

// The end of a table's run: one that met a fault (run.fault) failed with nothing done, and the
// operator is told the fault under title.
TableRun finishedRun(TableRun run, common::OperatorInterface& ui, const std::string& title);

struct SetRun {
  std::string refused;  // why no table was touched (code page 874); empty when the run went
  std::vector<TableRun> tables;
  bool allDone() const {
    if (!refused.empty()) return false;
    for (const TableRun& t : tables)
      if (t.state != TableRun::State::Done) return false;
    return true;
  }
};

}  // namespace storage
