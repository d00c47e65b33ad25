/*
 * Implements the table dump and table verify commands. tableDump opens one DBF table shared and
 * prints its header sizes, its field layout and every record, marking deleted ones. tableVerify
 * opens the table in work area 1 of a fresh workspace under the given alias and passes it, with
 * the index paths, to storage::verifyTable, then prints each record and index fault. Both convert
 * the table's CP874 text to UTF-8 for output and turn any exception into exit code 1.
 */
#include "app/table_commands.h"

#include <iomanip>

#include "platform/clock.h"
#include "storage/table_check.h"

#include "xbase/codepage.h"
#include "xbase/dbf_table.h"
#include "xbase/error.h"
#include "xbase/ntx_index.h"
#include "xbase/runtime.h"

namespace app {

int tableDump(const std::string& path, std::ostream& out, std::ostream& err) {
  try {
    xbase::DbfTable table;
    // Only Refused stops the command here: another program holding the table exclusively gives a
    // message and exit 1.
    if (table.open(path, xbase::OpenMode::Shared, true) == xbase::OpenResult::Refused) {
      err << "table dump: " << path << " is held exclusively by another program\n";
      return 1;
    }
    // The count is read once. Record numbers are 1-based, so the loop runs from 1 to count
    // inclusive, and an empty table prints only its header and fields.
    uint32_t count = table.recCount();
    out << "table " << path << ": " << count << " records, header " << table.headerLength()
        << " bytes, record " << table.recordLength() << " bytes\n";
    // Each field prints as its name left-aligned in 10 columns, its type letter, its length in 4
    // columns and its decimals in 3.
    for (const auto& f : table.fields())
      out << "  " << std::left << std::setw(10) << f.name << " " << f.type << std::right
          << std::setw(4) << f.len << std::setw(3) << int(f.dec) << "\n";
    for (uint32_t r = 1; r <= count; ++r) {
      table.goTo(r);
      // Deleted records are printed too, with " *" after the record number.
      out << std::setw(7) << r << (table.deleted() ? " *" : "  ");
      for (size_t i = 0; i < table.fields().size(); ++i)
        out << (i ? "|" : "") << xbase::cp874ToUtf8(table.raw(static_cast<int>(i)));
      out << "\n";
    }
    return 0;
  } catch (const xbase::Error& e) {
    err << "table dump: " << e.what() << "\n";
  } catch (const std::exception& e) {
    err << "table dump: " << path << ": " << e.what() << "\n";
  }
  return 1;
}

int tableVerify(const std::string& path, const std::vector<std::string>& indexes, const std::string& alias,
                std::ostream& out, std::ostream& err) {
  int faults = 0;
  try {
    platform::SystemClock clock;
    xbase::Workspace ws;
    xbase::Runtime rt(ws, clock);
    xbase::WorkArea& area = ws.area(1);
    if (area.use(path, xbase::OpenMode::Shared, alias, true) == xbase::OpenResult::Refused) {
      err << "table verify: " << path << " is held exclusively by another program\n";
      return 1;
    }
    // The verdict holds the faults of each record and of each index. Each index gets its own fault
    // lines, then a closing line with its key expression.
    const storage::TableVerdict verdict = storage::verifyTable(area, indexes);
    for (const storage::RecordFault& f : verdict.recordFaults)
      out << path << ": " << xbase::cp874ToUtf8(storage::describe(f)) << "\n";
    out << path << ": " << verdict.records << " records checked\n";
    for (const storage::TableVerdict::Index& ix : verdict.indexes) {
      for (const auto& p : ix.faults) out << ix.path << ": " << p << "\n";
      out << ix.path << ": key \"" << ix.expression << "\", " << (ix.faults.empty() ? "sound" : "FAULTY") << "\n";
    }
    // Any nonzero fault count adds the summary line and makes the exit code 1.
    faults = static_cast<int>(verdict.faultCount());
  } catch (const xbase::Error& e) {
    err << "table verify: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "table verify: " << path << ": " << e.what() << "\n";
    return 1;
  }
  if (faults) out << faults << " fault(s) found\n";
  return faults ? 1 : 0;
}

}  // namespace app
