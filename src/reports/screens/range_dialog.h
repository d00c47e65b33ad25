// The range dialog of a prepared report ("  ส่วนการจัดทำรายงาน"), laid out by its form: the code
// range (form "1" alone, or with a date range in forms "2" to "4"), the code fields upper case
// and checked by the code lookup of the form's table, a meter bound to the run's progress, the
// printer set-up, OK and Cancel. OK runs REPCREA onto the printer "Report" (else the operator's
// choice, after a beep) and shows the pages in the preview when the run printed any; Cancel,
// also during the run, stops it between records and prints nothing.
#pragma once

#include "reports/report_run.h"
#include "reports/screens/report_screen.h"
#include "ui/run_operator.h"

namespace reports::screens {

// The range fields edit the run variables CCODBEG, CCODEND, CDAYBEG and CDAYEND (declared by
// the run, given the form's defaults here). Returns whether a run printed pages.
bool rangeDialog(ReportScreenContext& c, ReportRun& run, ui::RunOperator& op);

}  // namespace reports::screens
