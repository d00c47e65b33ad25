// One report operation from the chosen report to the end of its printing: the run variables
// (a private frame), the definition read once, the parameter form's tables and default ranges,
// then REPCREA: the data source of the report's class and the engine onto a page surface. The
// run closes every table when it begins and when it ends, however it ends, and removes its
// private index.
//
//   ReportRun run(rt, access, ui);
//   if (run.prepare(code, name)) {             // the operator has been told of a refusal
//     ReportRange range = run.form().defaults;  // the range dialog edits it
//     RunResult r = run.REPCREA(range, job);    // job: a PageSurface; keep it only when
//   }                                           // r.outcome == Printed
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/operator_interface.h"
#include "common/page_surface.h"
#include "reports/data_source.h"
#include "reports/report_code.h"
#include "reports/report_definition.h"
#include "reports/report_engine.h"
#include "reports/run_variables.h"
#include "storage/table_access.h"

namespace reports {

// The parameter form of a prepared report: "1" codes only, "2" merchants, "3" farmers (sellers),
// "4" products, with dates for 2-4.
struct ReportForm {
  char form = '1';
  bool dates = false;
  // The code table that validates the code fields (1 farmers, 2 merchants, 3 employees, 4 report
  // codes, 5 products); 0: codes are taken as typed.
  int lookupTable = 0;
  ReportRange defaults;  // first and last code of the form's table, today twice
};

// Builds the statement work tables for the range: `detail` (ordered by the run's CDRX) and
// `ProDet` left open; false when a source could not be read (the operator was told).
using StatementBuild = std::function<bool(const ReportRange& range)>;

enum class RunOutcome {
  Printed,         // pages were drawn: show, print or write them
  NothingToPrint,  // no record qualified (the operator was told) or no page was begun
  Cancelled,       // the operator cancelled between records: discard what was drawn
  Refused,         // a table could not be opened or the class is unknown (the operator was told)
};

struct RunResult {
  RunOutcome outcome = RunOutcome::Refused;
  int pages = 0;
  long details = 0;
};

class ReportRun {
 public:
  ReportRun(xbase::Runtime& rt, storage::TableAccess& access, common::OperatorInterface& ui);
  ~ReportRun();
  ReportRun(const ReportRun&) = delete;
  ReportRun& operator=(const ReportRun&) = delete;

  // Reads the definition of the report (code and name from the report code table) and opens the
  // tables of its form. False when refused: no definition, the work table in use, a directive
  // missing, a form other than "1"-"4", STA with form "1" (no dates: incomplete), a table that
  // could not be opened. An expression that does not compile reaches the runtime's handler
  // naming the definition file and line (false when the handler lets the run go on).
  bool prepare(const std::string& code, const std::string& name);
  const ReportForm& form() const { return form_; }
  const ReportDefinition& definition() const { return def_; }

  // Prepares the data source for the range and prints. Class STA builds its work tables with
  // statementBuild when one is given, else with the merchant statement build.
  RunResult REPCREA(const ReportRange& range, common::PageSurface& page, const StatementBuild& statementBuild = {},
                    SectionObserver* observer = nullptr);

 private:
  bool openForm();
  bool buildStatement(const ReportRange& range);
  void closeEverything();

  xbase::Runtime& rt_;
  storage::TableAccess& access_;
  common::OperatorInterface& ui_;
  RunVariables vars_;
  DataSource source_;
  ReportCode code_;
  ReportDefinition def_;
  ReportForm form_;
  bool prepared_ = false;
};

}  // namespace reports
