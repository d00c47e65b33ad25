// yardscale-tool report --config INI --report CODE [--from-code C] [--to-code C] [--from DD/MM/YYYY]
// [--to DD/MM/YYYY] [--user CODE] [--no-close] [--pdf FILE] [--csv FILE]: prints a report of the
// report list without a window, to a PDF file, a CSV file for a spreadsheet, or both from one run.
//
// The ranges default as in the range dialog (the first and last code of the form's table, today);
// a code given is taken by the lookup of the form's code table and refused when the table has no
// such code, dates are DD/MM/YYYY with the first not after the last, and only a form with dates
// takes them. Unless --no-close, the pending period closing runs first, in spans, as the close
// command runs it; a closing that does not complete prints nothing (its figures would be stale).
// --user names the run's work files (CUSER). Progress goes to standard error; Ctrl-C stops the
// run between records and writes nothing.
//
// The CSV has a row per printed line and a cell per text in position order, the page headers only
// where a run, an ejected group or a merchant begins, and no page footers (see CsvSurface). Files
// appear only when complete.
//
// Exit 0 written, 1 failed (the file and the fault named; no output left), 2 bad arguments,
// 3 nothing to print (no output left).
#pragma once

#include <string>
#include <vector>

namespace app {

int reportCommand(const std::vector<std::string>& args);

}  // namespace app
