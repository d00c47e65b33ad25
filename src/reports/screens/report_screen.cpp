#include "reports/screens/report_screen.h"

#include "common/globals.h"
#include "common/thai_text.h"
#include "reports/report_run.h"
#include "reports/screens/range_dialog.h"
#include "reports/screens/report_select.h"
#include "ui/run_operator.h"

namespace reports::screens {

using common::thai;

void REPORT(ReportScreenContext& c) {
  xbase::CallScope entered(c.screen.rt.calls(), "report_screen", "REPORT");
  xbase::Runtime& rt = c.screen.rt;
  ui::RunOperator op(c.screen.ui);
  // The run's variables exist and every table is closed from here to the end of the operation;
  // its end closes every table again, however the operation ends.
  ReportRun run(rt, c.screen.access, op);
  if (c.closeFirst && !c.closeFirst()) return;
  std::string code, name;
  {
    if (!c.screen.access.OPEN(common::globalText(rt, "CDRV1", ".\\"), "Replist", "code", false,
                              thai("ตารางรหัสรายงาน"), "Replist", "Replist"))
      return;
    xbase::WorkArea& list = rt.workspace().current();
    if (!REPSELECT(c.screen)) return;
    code = list.get("CODE").asText();
    name = list.get("NAME").asText();
    list.close();
  }
  if (!run.prepare(code, name)) return;
  rangeDialog(c, run, op);
}

}  // namespace reports::screens
