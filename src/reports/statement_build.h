// The merchant statement's work tables, built before a statement report prints. No stored table
// holds a merchant's movements together, so each run copies them out of the sources into two
// private tables of the user's work folder CDRV4 (storage::statementLines, storage::
// productSummary), both made anew:
// - `detail` ("D_" + user): one line per money or product movement of the merchants of the code
//   range within the business days of the range: the opening balance of the first day, the
//   service charges and interest of the day records, every completed weighing whose weigh-out
//   lies in the range (a transfer sale gives the buyer and the seller a line each, each side
//   tested against the code range by itself), every deposit, withdrawal and stock adjustment;
//   indexed by the report's own key in the index file of the same name, related to the merchant
//   table (when it is open under COMPANY) by CODE;
// - `ProDet` ("C_" + user): per merchant and product the sums of the buy-in weighings, indexed by
//   CODE+PRODUCT.
// Each source is opened shared from CDRV2 ("wdata" for the weighings and documents, STATUS under
// its own name), entered by an index seek at the start of the range and left at its end; records
// marked as deleted are skipped. The work tables take no lock and no sync per line: nobody else
// uses them. Money and quantities are those the booking of the transaction posts (accounts::
// bookingOf), so a statement line and the day record agree.
#pragma once

#include <string>

#include "common/operator_interface.h"
#include "storage/table_access.h"
#include "xbase/date.h"
#include "xbase/runtime.h"

namespace reports {

struct StatementRange {
  // CCODBEG, CCODEND: merchant codes, compared as stored expressions compare texts.
  std::string codeFrom, codeTo;
  // CDAYBEG, CDAYEND: business days (the cut-off CCUTTM decides which moments they hold).
  xbase::JulianDay dayFrom = xbase::kEmptyDate, dayTo = xbase::kEmptyDate;
  // CDRX: the key of detail's index; a statement layout's begins with CODE.
  std::string order;
};

enum class StatementOutcome {
  Built,         // every source read: detail (current, at its top) and ProDet are open
  Busy,          // a work table could not be made or opened: the operator was told
  SourceFailed,  // a source could not be opened or read: the operator was told
  Cancelled,     // the operator stopped the build between two records
};

struct StatementResult {
  StatementOutcome outcome = StatementOutcome::Busy;
  long lines = 0;  // appended to detail
  bool built() const { return outcome == StatementOutcome::Built; }
};

// Builds both tables for range, the work files named by the trimmed user code. Reads CDRV2,
// CDRV4, CCUTTM, CAMTFIX and CDECCOR. The operator sees progress through the sources (progress
// with done/total) and is asked for cancelRequested() after every record read. Any outcome but Built
// leaves detail, ProDet and the source closed and the work files removed: nothing half-built
// remains for a report to print. Other open areas (the merchant and product tables) stay as
// they were.
StatementResult buildStatement(xbase::Runtime& rt, storage::TableAccess& access, const StatementRange& range,
                               const std::string& user, common::OperatorInterface& op);

}  // namespace reports
