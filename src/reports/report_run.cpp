/*
 * Carries one report operation. The constructor registers the report functions and closes every
 * table. prepare reads the definition, checks its form, and opens the form's tables to take the
 * default code range. REPCREA copies the chosen range into the run variables, opens the data
 * source of the report's class and prints it through a ReportEngine. REPCREA prints only after a
 * successful prepare. The destructor, and a REPCREA that reaches its end, close every table and
 * remove the data source's private index.
 */
#include "reports/report_run.h"

#include <filesystem>

#include "accounts/business_day.h"
#include "common/thai_text.h"
#include "common/trim.h"
#include "reports/statement_build.h"

namespace reports {

using common::thai;
using xbase::Value;

ReportRun::ReportRun(xbase::Runtime& rt, storage::TableAccess& access, common::OperatorInterface& ui)
    : rt_(rt), access_(access), ui_(ui), vars_(rt), source_(rt, access) {
  // REPLINE has to be registered before the definition's expressions are compiled, which prepare
  // does later.
  registerReportFunctions(rt_);
  rt_.workspace().closeAll();
}

ReportRun::~ReportRun() { closeEverything(); }

void ReportRun::closeEverything() {
  rt_.workspace().closeAll();
  // Tables are closed first, then the index file is removed. A failed removal is ignored through
  // the error_code overload, so closing never throws.
  if (const std::string index = source_.privateIndex(); !index.empty()) {
    std::error_code ignored;
    std::filesystem::remove(index, ignored);
  }
}

bool ReportRun::prepare(const std::string& code, const std::string& name) {
  // Cleared first, so that a refused prepare leaves REPCREA returning its default Refused result.
  prepared_ = false;
  code_ = parseReportCode(code);
  rt_.vars().assign("CREPCODE", Value::text(code_.code));
  rt_.vars().assign("CREPNAME", Value::text(common::trimmed(name)));
  rt_.vars().assign("CEJECT", Value::text("N"));
  if (loadDefinition(rt_, access_, ui_, code_, def_) != DefinitionLoad::Loaded) return false;
  // An empty form directive becomes ' '. That fails the range test below and is refused like any
  // form outside "1"-"4".
  const char f = def_.form.empty() ? ' ' : def_.form[0];
  if (f < '1' || f > '4') {
    ui_.message(thai("ไม่พบรูปแบบเงื่อนไขที่ระบุ"), reportTitle());
    return false;
  }
  // A statement is built for a range of days, which form "1" does not ask for.
  if (f == '1' && code_.reportClass == ReportClass::Statement) {
    ui_.message(thai("รูปแบบรายงานระบุเงื่อนไขไม่ครบ"), reportTitle());
    return false;
  }
  form_ = ReportForm{};
  form_.form = f;
  // Forms "2", "3" and "4" take dates. The dates default to today on both ends, and the codes
  // default to the range table's first and last record.
  form_.dates = f != '1';
  const xbase::JulianDay today = accounts::calendarToday(rt_);
  form_.defaults.fromDay = form_.defaults.toDay = today;
  if (!openForm()) return false;
  prepared_ = true;
  return true;
}

bool ReportRun::openForm() {
  xbase::Workspace& ws = rt_.workspace();
  const char* rangeTable = nullptr;
  std::string codeExpression = "CODE";
  // Form "1" reads codes from the definition's own file through "<files>->Code". The other forms
  // read CODE from their code table: "2" COMPANY with lookup 2, "3" FARMER with lookup 1, "4"
  // PRODUCT with lookup 5.
  if (form_.form == '1') {
    if (!source_.openData(def_, def_.files, false)) return false;
    rangeTable = nullptr;
    codeExpression = def_.files + "->Code";
    form_.lookupTable = code_.lookupTable;
  } else {
    for (const char* t : {"PRODUCT", "COMPANY"})
      if (!source_.openCodeTable(t)) return false;
    // FARMER is opened only for forms "3" and "4".
    if (form_.form != '2' && !source_.openCodeTable("FARMER")) return false;
    rangeTable = form_.form == '2' ? "COMPANY" : form_.form == '3' ? "FARMER" : "PRODUCT";
    form_.lookupTable = form_.form == '2' ? 2 : form_.form == '3' ? 1 : 5;
  }
  xbase::WorkArea& area = rangeTable ? *ws.find(rangeTable) : *ws.find(def_.files);
  ws.select(area.number());
  // The code of the current record is empty at end of file (an empty table) or when the expression
  // does not give text. An evaluation error is reported against the definition file and falls back
  // to empty text.
  auto codeHere = [&] {
    if (area.eof()) return std::string();
    xbase::SourceScope source(rt_, {def_.file, 0});
    const Value v = rt_.guard("CODE", [&] { return rt_.compile(codeExpression)->eval(rt_); }, Value::text(""));
    return v.type() == Value::Type::Text ? v.asText() : std::string();
  };
  area.goTop();
  form_.defaults.fromCode = codeHere();
  area.goBottom();
  form_.defaults.toCode = codeHere();
  return true;
}

RunResult ReportRun::REPCREA(const ReportRange& range, common::PageSurface& page, const StatementBuild& statementBuild,
                             SectionObserver* observer) {
  RunResult result;
  if (!prepared_) return result;
  xbase::Workspace& ws = rt_.workspace();
  xbase::MemVars& vars = rt_.vars();
  vars.assign("CCODBEG", Value::text(range.fromCode));
  vars.assign("CCODEND", Value::text(range.toCode));
  vars.assign("CDAYBEG", Value::date(range.fromDay));
  vars.assign("CDAYEND", Value::date(range.toDay));
  // The range has been copied into the run variables, which the engine's expressions read. FARMER
  // stays open only for forms "3" and "4".
  if (form_.form != '3' && form_.form != '4')
    if (xbase::WorkArea* farmer = ws.find("FARMER")) farmer->close();
  ReportEngine engine(rt_, ui_, def_, code_, vars_, page, observer);
  EngineResult printed;
  switch (code_.reportClass) {
    case ReportClass::Transactions:
      if (form_.form == '1') {
        // The table was opened for the form's default codes; the report opens it itself, with
        // the code tables its relations need.
        if (xbase::WorkArea* open = ws.find(def_.files)) open->close();
        for (const char* t : {"COMPANY", "PRODUCT"})
          if (!ws.find(t) && !source_.openCodeTable(t)) return result;
      }
      // Each early return below leaves the tables open and the outcome Refused; the destructor
      // closes them.
      if (!source_.openData(def_, "detail", true)) return result;
      source_.relate(def_.form);
      printed = engine.REPSTART();
      break;
    case ReportClass::Statement:
      // A given statementBuild replaces the merchant statement build, and either must leave detail
      // (and ProDet) open.
      if (statementBuild ? !statementBuild(range) : !buildStatement(range)) return result;
      printed = code_.statementLayout ? engine.REPSTART1() : engine.REPSTART();
      break;
    case ReportClass::Codes:
      if (xbase::WorkArea* open = ws.find(def_.files)) open->close();
      if (!source_.openData(def_, "detail", false)) return result;
      printed = engine.REPSTART();
      break;
    case ReportClass::Unknown:
      ui_.message(thai("ไม่พบเงื่อนไขรายงานที่ระบุ"), reportTitle());
      return result;
  }
  closeEverything();
  result.pages = printed.pages;
  result.details = printed.details;
  // Cancellation outranks everything else. Otherwise zero details or zero pages means nothing to
  // print; for example, 5 details on 0 pages gives NothingToPrint.
  result.outcome = printed.cancelled                           ? RunOutcome::Cancelled
                   : printed.details == 0 || printed.pages == 0 ? RunOutcome::NothingToPrint
                                                               : RunOutcome::Printed;
  return result;
}

bool ReportRun::buildStatement(const ReportRange& range) {
  // An undeclared CUSER builds the statement with an empty user.
  const Value* user = rt_.vars().find("CUSER");
  const StatementRange span{range.fromCode, range.toCode, range.fromDay, range.toDay, def_.index};
  return reports::buildStatement(rt_, access_, span, common::trimmed(user ? user->asText() : std::string()), ui_)
      .built();
}

}  // namespace reports
