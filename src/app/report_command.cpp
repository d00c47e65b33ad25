/*
 * Prints one report from the command line into a PDF, a CSV or both. parse fills a ReportRequest,
 * and listedReport finds the code in the report list. ReportRun prepares the form, and rangeOf
 * checks the given codes and dates against it. Unless --no-close is given, the pending closing
 * runs between two preparations of the report, because every work area is closed around it. The
 * run then draws on one PageSurface: the PDF job, the CSV surface, or a PageTee feeding both, with
 * SpreadsheetSections keeping footers and repeated headers out of the CSV.
 */
#include "app/report_command.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include "accounts/closing_spans.h"
#include "accounts/closing_terms.h"
#include "app/console_closing.h"
#include "app/console_operator.h"
#include "app/headless_program.h"
#include "app/offscreen_application.h"
#include "app/tool_commands.h"
#include "codes/code_tables.h"
#include "common/globals.h"
#include "common/page_tee.h"
#include "common/thai_text.h"
#include "common/trim.h"
#include "platform/terminal.h"
#include "reports/csv_surface.h"
#include "reports/report_run.h"
#include "shell/config.h"
#include "storage/closing_lock.h"
#include "storage/table_access.h"
#include "ui/print_job.h"
#include "xbase/codepage.h"
#include "xbase/error.h"
#include "xbase/value_text.h"

namespace app {

using xbase::JulianDay;
using xbase::Value;

namespace {

// The optional members tell an option left out from one given, so only the given ones replace the
// form's defaults; close stays true unless --no-close appears.
struct ReportRequest {
  std::string config = shell::kDefaultConfigFile;
  std::string report, user, pdf, csv;
  std::optional<std::string> fromCode, toCode, fromDay, toDay;
  bool close = true;
};

int usage() { return toolUsage("report", std::cerr); }

// False, having said what is wrong, when the arguments do not make a request.
bool parse(const std::vector<std::string>& args, ReportRequest& r) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--no-close") {
      r.close = false;
      continue;
    }
    // Every option other than --no-close takes the next argument as its value; an option with
    // nothing after it, or a word not starting with "--", is refused.
    if (i + 1 >= args.size() || a.rfind("--", 0) != 0) {
      std::cerr << "report: unexpected argument " << a << "\n";
      return false;
    }
    const std::string& v = args[++i];
    if (a == "--config") r.config = v;
    else if (a == "--report") r.report = v;
    else if (a == "--from-code") r.fromCode = v;
    else if (a == "--to-code") r.toCode = v;
    else if (a == "--from") r.fromDay = v;
    else if (a == "--to") r.toDay = v;
    else if (a == "--user") r.user = v;
    else if (a == "--pdf") r.pdf = v;
    else if (a == "--csv") r.csv = v;
    else {
      std::cerr << "report: unexpected argument " << a << "\n";
      return false;
    }
  }
  // A report code of blanks only is refused here, before any table is opened.
  if (common::trimmed(r.report).empty()) {
    std::cerr << "report: name the report (--report CODE)\n";
    return false;
  }
  if (r.pdf.empty() && r.csv.empty()) {
    std::cerr << "report: name an output (--pdf FILE, --csv FILE or both)\n";
    return false;
  }
  return true;
}

// The code and name of the report in the report list; nothing when the list has no such code.
std::optional<std::pair<std::string, std::string>> listedReport(xbase::Runtime& rt, storage::TableAccess& access,
                                                                const std::string& code) {
  // The report list is opened from the folder held in the global CDRV1, or ".\\" when that is
  // unset; if it cannot be opened the result is nothing.
  if (!access.OPEN(common::globalText(rt, "CDRV1", ".\\"), "Replist", "code", false, common::thai("ตารางรหัสรายงาน"),
                   "Replist", "Replist"))
    return std::nullopt;
  xbase::WorkArea& list = rt.workspace().current();
  std::optional<std::pair<std::string, std::string>> found;
  // The comparison ignores surrounding blanks and ASCII case, so " r01" matches "R01 "; the stored
  // code and name are returned untrimmed.
  const std::string wanted = platform::asciiUpper(common::trimmed(code));
  for (list.goTop(); !list.eof(); list.skip(1))
    if (platform::asciiUpper(common::trimmed(list.get("CODE").asText())) == wanted) {
      found.emplace(list.get("CODE").asText(), list.get("NAME").asText());
      break;
    }
  // The list's work area is closed whether or not the code was found.
  list.close();
  return found;
}

// Whether the code table of the form (1..5) has the code, taken as its lookup field takes it: a
// field as wide as the table's codes.
bool codeInTable(xbase::Runtime& rt, storage::TableAccess& access, int number, const std::string& code) {
  const codes::CodeTable* table = codes::codeTable(number);
  // A form number with no code table has nothing to check against, so any code passes.
  if (!table) return true;
  xbase::Workspace& ws = rt.workspace();
  // The caller's work area is remembered so that it can be selected again after the lookup area
  // closes.
  const int caller = ws.current().number();
  if (!access.OPEN(common::globalText(rt, "CDRV1", ".\\"), table->table, "code", false, table->table, table->table,
                   "LOOKUP"))
    return false;
  xbase::WorkArea& area = ws.current();
  std::string typed = code;
  // The typed code is padded to the width of the CODE field, so "A1" in a 5-wide field is sought
  // as "A1   "; a table without a CODE field is searched with the text as typed.
  if (const int field = area.fieldIndex("CODE"); field >= 0) {
    const size_t width = area.table().fields()[static_cast<size_t>(field)].len;
    if (typed.size() < width) typed.append(width - typed.size(), ' ');
  }
  // A blank code is never found, even in a table that holds a blank code.
  const bool found = !common::trimmed(code).empty() && codes::seekTypedCode(area, typed);
  area.close();
  ws.select(caller);
  return found;
}

// Checks the range the arguments give over the form's defaults; false, having said why, when
// it is not one the range dialog would take.
bool rangeOf(const ReportRequest& r, const reports::ReportForm& form, xbase::Runtime& rt,
             storage::TableAccess& access, reports::ReportRange& range) {
  // The range starts from the form's defaults, and only the options given overwrite them.
  range = form.defaults;
  for (auto [given, slot, option] : {std::tuple{&r.fromCode, &range.fromCode, "--from-code"},
                                     std::tuple{&r.toCode, &range.toCode, "--to-code"}}) {
    if (!*given) continue;
    // The message can name the table because codeInTable fails only when a code table exists for
    // the number.
    if (!codeInTable(rt, access, form.lookupTable, **given)) {
      std::cerr << "report: " << option << " " << **given << ": no such code in the table "
                << codes::codeTable(form.lookupTable)->table << "\n";
      return false;
    }
    *slot = form.lookupTable ? platform::asciiUpper(**given) : **given;
  }
  for (auto [given, slot, option] :
       {std::tuple{&r.fromDay, &range.fromDay, "--from"}, std::tuple{&r.toDay, &range.toDay, "--to"}}) {
    if (!*given) continue;
    if (!form.dates) {
      std::cerr << "report: " << option << ": this report has no date range\n";
      return false;
    }
    *slot = xbase::textToDate(**given, {});
    if (*slot == xbase::kEmptyDate) {
      std::cerr << "report: " << option << " " << **given << " is not a date DD/MM/YYYY\n";
      return false;
    }
  }
  // The order is checked after the given dates are merged with the defaults, so a --from alone
  // that falls after the default last day is refused too.
  if (form.dates && range.fromDay > range.toDay) {
    std::cerr << "report: the first day " << xbase::dateToText(range.fromDay) << " lies after the last, "
              << xbase::dateToText(range.toDay) << "\n";
    return false;
  }
  return true;
}

// Keeps out of the spreadsheet what only paper needs: the page footers and the headers printed
// again because a page filled.
class SpreadsheetSections : public reports::SectionObserver {
 public:
  explicit SpreadsheetSections(reports::CsvSurface& csv) : csv_(csv) {}
  // Footers ('F') are always left out, and headers ('H') only when they are printed again; the end
  // of every section lifts the suppression.
  void sectionBegins(char letter, bool repeatedHeader) override {
    csv_.setSuppressed(letter == 'F' || (letter == 'H' && repeatedHeader));
  }
  void sectionEnds(char) override { csv_.setSuppressed(false); }

 private:
  reports::CsvSurface& csv_;
};

}  // namespace

int reportCommand(const std::vector<std::string>& args) {
  ReportRequest request;
  if (!parse(args, request)) return usage();
  // Qt draws the PDF.
  auto application = request.pdf.empty() ? nullptr : offscreenApplication();
  HeadlessProgram program;
  if (!program.load(request.config, "report")) return 1;
  xbase::Runtime& rt = program.station.rt;
  storage::TableAccess& access = program.station.access();
  ConsoleOperator& ui = program.ui;
  // CUSER is set before the report is looked up, so every later step sees the chosen user.
  if (!request.user.empty()) rt.vars().assign("CUSER", Value::text(request.user));

  try {
    reports::ReportRun run(rt, access, ui);
    const auto listed = listedReport(rt, access, request.report);
    if (!listed) {
      std::cerr << "report: no report " << request.report << " in the report list\n";
      // An unknown report counts as a bad argument (exit 2), while a form that fails to prepare is
      // a failure (exit 1).
      return 2;
    }
    const auto& [code, name] = *listed;
    // The report is prepared before the range is checked, because rangeOf reads run.form().
    if (!run.prepare(code, name)) return 1;
    reports::ReportRange range;
    if (!rangeOf(request, run.form(), rt, access, range)) return 2;

    if (request.close) {
      // The closing opens the tables it needs; the report's are opened again after it.
      rt.workspace().closeAll();
      // The lock on the CDRV2 host folder lives to the end of this block, so it covers both the
      // closing and the second preparation.
      storage::ClosingLock lock(program.station.config.hostFolder("CDRV2"));
      accounts::ClosingContext closing = consoleClosing(program, lock, "report");
      // Terms other than the last closing's would recompute the merchants' balances with other
      // settings: that is the administrator's decision (close --terms-changed), not a report's.
      closing.acceptTerms = [](const storage::ClosingRecord& recorded, const std::vector<accounts::TermChange>& changes) {
        std::cerr << "report: the terms of this station differ from those of the last closing, "
                  << xbase::cp874ToUtf8(storage::ClosingLock::describe(recorded)) << ": "
                  << accounts::termsDifference(changes)
                  << "; run yardscale-tool close --terms-changed first, or the report with --no-close\n";
        // Refusing changed terms makes closeBeforeReport return false, so the command stops below
        // with exit 1.
        return false;
      };
      if (!accounts::closeBeforeReport(closing, closingSummaryOnConsole())) {
        std::cerr << "report: the pending closing did not complete; no report (its figures would be stale)\n";
        return 1;
      }
      rt.workspace().closeAll();
      // The report is prepared again because the closeAll calls around the closing dropped the
      // tables of the first preparation.
      if (!run.prepare(code, name)) return 1;
    }

    std::optional<ui::PrintJob> pdf;
    std::optional<reports::CsvSurface> csv;
    std::optional<SpreadsheetSections> sections;
    std::optional<common::PageTee> both;
    // Each output exists only when its option was given, and SpreadsheetSections exists only
    // together with the CSV.
    if (!request.pdf.empty()) pdf.emplace(reports::reportTitle(), ui::PrintJob::Destination::Pdf, request.pdf);
    if (!request.csv.empty()) {
      csv.emplace(request.csv);
      sections.emplace(*csv);
    }
    if (pdf && csv) both.emplace(*pdf, *csv);
    // parse ensures at least one output was named, so when neither the tee nor the PDF exists the
    // CSV does.
    common::PageSurface& surface = both ? static_cast<common::PageSurface&>(*both)
                                   : pdf ? static_cast<common::PageSurface&>(*pdf)
                                         : static_cast<common::PageSurface&>(*csv);

    // Every step is shown only when standard error is a terminal.
    ui.showEveryStep(platform::errorIsTerminal());
    reports::RunResult result;
    {
      // InterruptToCancel is scoped to the run alone, so Ctrl-C turns into a cancel only while
      // records are being printed.
      InterruptToCancel interrupt;
      result = run.REPCREA(range, surface, {}, sections ? &*sections : nullptr);
    }
    switch (result.outcome) {
      case reports::RunOutcome::Printed: break;
      case reports::RunOutcome::NothingToPrint:
        std::cerr << "report: nothing to print; no file written\n";
        // Exit 3 sets an empty report apart from a failure, and neither output is finished.
        return 3;
      case reports::RunOutcome::Cancelled:
        std::cerr << "report: cancelled; no file written\n";
        return 1;
      case reports::RunOutcome::Refused: return 1;
    }
    // The PDF is finished first, so if it fails the command returns before the CSV is finished.
    if (pdf && !pdf->finish()) {
      std::cerr << "report: " << pdf->errorText() << "\n";
      return 1;
    }
    if (csv && !csv->finish()) {
      std::cerr << "report: " << csv->errorText() << "\n";
      // One run gives both files or neither.
      if (pdf) std::remove(request.pdf.c_str());
      return 1;
    }
    // For code "R01 " this gives "R01, 3 page(s), 120 detail line(s)", printed once for each file
    // that was written.
    const std::string what = xbase::cp874ToUtf8(common::trimmed(code)) + ", " + std::to_string(result.pages) +
                             " page(s), " + std::to_string(result.details) + " detail line(s)";
    for (const std::string* file : {&request.pdf, &request.csv})
      if (!file->empty()) std::cout << *file << ": report " << what << "\n";
    return 0;
  } catch (const xbase::Error& e) {
    std::cerr << "report: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace app
