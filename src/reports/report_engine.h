// The engine that prints a loaded definition over the prepared data source `detail`: the
// qualification test DATACHECK, the section printer REPMAKE, the generic run REPSTART and the
// merchant statement layout REPSTART1 (over `detail` and the product summary `ProDet`). It draws
// on a page surface only; its run variables live in a private frame for the pass. A page is
// begun on the surface only when the run starts one (nothing drawn before the first or after
// the last reaches it); the progress goes to the operator (NACTUAL, 0-100) and Cancel is asked
// for between records.
#pragma once

#include <optional>
#include <string>

#include "common/operator_interface.h"
#include "common/page_surface.h"
#include "common/print_fonts.h"
#include "reports/report_code.h"
#include "reports/report_definition.h"
#include "reports/run_variables.h"

namespace reports {

// Told where each printed section begins and ends, for an output that keeps some sections and
// drops others (a spreadsheet keeps a page header only where a run, an ejected group or a
// merchant begins, and no page footer).
class SectionObserver {
 public:
  virtual ~SectionObserver() = default;
  // repeatedHeader: an "H" printed because the page before filled up.
  virtual void sectionBegins(char letter, bool repeatedHeader) = 0;
  virtual void sectionEnds(char letter) = 0;
};

struct EngineResult {
  bool cancelled = false;
  int pages = 0;       // pages begun on the surface
  long details = 0;    // detail sections printed in the whole run
};

// The range a run prints, as the range dialog gives it.
struct ReportRange {
  std::string fromCode, toCode;
  xbase::JulianDay fromDay = xbase::kEmptyDate, toDay = xbase::kEmptyDate;
};

class ReportEngine {
 public:
  // detail (and for REPSTART1 ProDet) must be open; the run variables hold the range.
  ReportEngine(xbase::Runtime& rt, common::OperatorInterface& ui, const ReportDefinition& definition,
               const ReportCode& code, RunVariables& run, common::PageSurface& page,
               SectionObserver* observer = nullptr);

  // The generic engine; tells the operator "ไม่มีข้อมูลตามรายการที่ระบุ" when no record
  // qualified (details 0).
  EngineResult REPSTART();
  // The statement layout, merchant by merchant (detail ordered by CODE first).
  EngineResult REPSTART1();
  // Prints every line of the section, in file order, with RepPrn current on each line.
  void REPMAKE(char letter, bool repeatedHeader = false);
  // Whether the current detail record belongs to the report.
  bool DATACHECK();

 private:
  struct Pass;
  void setUp(EngineVariables& v);
  void beginPage();
  void startPage(EngineVariables& v, bool restartGroupPages);
  void breakWithoutHeader(EngineVariables& v);
  bool stepProgress(long visited, long total, int& shown);
  void execute(EngineVariables& v, const CompiledLine& line);
  xbase::Value evaluate(const CompiledLine& line);
  double x(EngineVariables& v, double inches) const;
  std::optional<int> compare(const xbase::Value& a, const xbase::Value& b, const char* op);
  void positionProduct(const char* fromAlias);

  xbase::Runtime& rt_;
  common::OperatorInterface& ui_;
  const ReportDefinition& def_;
  ReportCode code_;
  RunVariables& run_;
  common::PageSurface& page_;
  SectionObserver* observer_;
  common::PrintFonts fonts_;
  EngineVariables* vars_ = nullptr;  // during a pass
  xbase::WorkArea* detail_ = nullptr;
  xbase::WorkArea* repPrn_ = nullptr;
  double offset_ = 0;
  bool pageOpen_ = false;
  int pagesBegun_ = 0;
  std::string startKey_, stopKey_;
};

// Registers REPLINE(n) for stored expressions: adds n to NLINE and gives the empty text.
void registerReportFunctions(xbase::Runtime& rt);

}  // namespace reports
