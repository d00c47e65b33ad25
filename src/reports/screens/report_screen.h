// REPORT: the report operation from the main menu and toolbar. A pending period closing runs
// first; the operator chooses a report in REPSELECT; its definition is read and its form's
// tables opened (reports::ReportRun); the range dialog asks the range and runs it onto the
// printer "Report" with a preview. Every table is closed when the operation begins and when it
// ends, however it ends.
#pragma once

#include <functional>

#include "common/operator_interface.h"
#include "reports/report_definition.h"
#include "reports/report_engine.h"
#include "ui/screen_context.h"

namespace reports::screens {

struct ReportScreenContext {
  ui::ScreenContext& screen;
  // The period closing a report needs first (nothing to do, or it ran): false means no report,
  // its figures would be stale. Empty: none is asked.
  std::function<bool()> closeFirst;
};

void REPORT(ReportScreenContext& c);

}  // namespace reports::screens
