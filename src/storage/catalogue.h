// The catalogue of every table the system keeps: name, folder global, display name for
// messages, fields with their types and widths, and index files with their key expressions.
// The widths are fixed here once for every installation: installations that exchange data must
// agree on them.
#pragma once

#include <string>
#include <vector>

#include "xbase/dbf_table.h"

namespace storage {

struct IndexDef {
  std::string name;        // file name without extension
  std::string expression;  // key expression text
};

enum class TableGroup { Code, RunningNumbers, Transaction, Work };

struct TableDef {
  std::string name;          // file name without extension, upper case
  std::string folderGlobal;  // CDRV1 or CDRV2; CDRV4 for a work table
  std::string displayName;   // UTF-8; the title used in messages
  TableGroup group;
  std::vector<xbase::FieldDef> fields;
  std::vector<IndexDef> indexes;
};

// Every table of an installation, in the order a new installation creates them.
const std::vector<TableDef>& catalogue();
// The entry of that table name (case-insensitive), or nullptr.
const TableDef* findTable(const std::string& name);

// Width of the stored password hashes (PASS_W of EMPLOYEE, PASSWORD of COMPANY).
constexpr int kPasswordFieldWidth = 128;

// The per-user work tables of the merchant statement, made anew in CDRV4 by each run under their
// name followed by the trimmed user code; no installation holds them, so catalogue() (what init
// makes and check verifies) does not list them. statementLines ("D_"): one line per money or
// product movement, ordered by the report's own key. productSummary ("C_"): one row per merchant
// and product with the sums of its buy-in weighings, its index the entry's single one.
const TableDef& statementLines();
const TableDef& productSummary();

// The fields of the six weighing tables WDATA1 ... WDATA6, which share one structure.
std::vector<xbase::FieldDef> weighingFields();

}  // namespace storage
