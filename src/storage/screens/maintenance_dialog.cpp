/*
 * Runs the file maintenance dialog: tick boxes for the four rebuild groups, a status label, a
 * meter, Start and Cancel. Start disables the controls and hands the ticked groups to
 * IndexRebuild, which reports each table through a callback that writes the status and repaints.
 * The running flag is shared by the run, Cancel and the close test, so that a close during a run
 * becomes a cancel request. Every table is closed before the dialog opens, after the rebuild and
 * after the dialog ends.
 */
#include "storage/screens/maintenance_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "common/thai_text.h"
#include "storage/index_rebuild.h"
#include "ui/dialog.h"
#include "ui/qt_text.h"
#include "ui/run_operator.h"
#include "ui/text_fit.h"

namespace storage::screens {

using common::thai;

void FGINDEX(ui::ScreenContext& c) {
  xbase::Runtime& rt = c.rt;
  rt.workspace().closeAll();
  // Each check box is bound to its entry here, so unticking a box removes that group from what
  // FGINDEX2 receives.
  RebuildGroups groups = {true, true, true, true};
  ui::Dialog dialog(c.parent, 240, 230, thai("  การบำรุงรักษาแฟ้มข้อมูล"), c.screenFont);
  dialog.widget()->setObjectName("maintenance");
  const char* captions[] = {"ข้อมูลบันทึกการชั่ง", "ข้อมูลการฝากถอนเงิน", "ข้อมูลบักทึกการทำงาน", "ข้อมูลตารางรหัสต่างๆ"};
  std::vector<QCheckBox*> boxes;
  for (size_t g = 0; g < groups.size(); ++g) {
    // The boxes stand 15 rows apart from row 5: rows 5, 20, 35 and 50.
    boxes.push_back(dialog.checkBox(5 + 15 * static_cast<int>(g), 20, 100, 12, thai(captions[g]), groups[g]));
    boxes.back()->setObjectName(QString("group%1").arg(g + 1));
  }
  QLabel* status = dialog.label(70, 20, thai("ส่วนบำรุงรักษาแฟ้ม"), 80, 12);
  status->setObjectName("status");
  status->setAlignment(Qt::AlignCenter);
  status->setAutoFillBackground(true);
  QPalette colours = status->palette();
  colours.setColor(QPalette::Window, Qt::blue);
  colours.setColor(QPalette::WindowText, Qt::white);
  status->setPalette(colours);
  QProgressBar* meter = dialog.meter(84, 20, 80, 6, 100);
  meter->setObjectName("meter");
  meter->setTextVisible(false);

  ui::RunOperator op(c.ui);
  bool running = false;
  QPushButton* start = nullptr;
  auto run = [&] {
    running = true;
    start->setEnabled(false);
    for (QCheckBox* b : boxes) b->setEnabled(false);
    op.showOn(meter);
    // The status callback sets the label and then refreshes the operator, so the new table name
    // shows while the rebuild keeps control.
    IndexRebuild rebuild(rt, c.access, op, c.sound, [&](const std::string& text) {
      status->setText(ui::toQt(text));
      op.refresh();
    });
    rebuild.FGINDEX2(groups);
    // The meter is taken back from the operator before the dialog closes itself.
    op.showOn(nullptr);
    rt.workspace().closeAll();
    // running is cleared before accept, so the closing test lets the dialog close.
    running = false;
    dialog.accept();
  };
  start = dialog.button(95, 20, 30, 12, thai("เ&ริ่ม"), run, ui::ButtonRole::Default);
  start->setObjectName("start");
  dialog.button(95, 70, 30, 12, thai("&ยกเลิก"), [&] {
    if (running) op.cancel();  // the table under way is finished first
    else dialog.reject();
  }, ui::ButtonRole::Cancel)->setObjectName("cancel");
  // The close box during a run asks the run to stop, as Cancel does; the dialog closes at its end.
  dialog.setClosingTest([&] {
    if (running) op.cancel();
    // During a run the close is refused; the run's own accept closes the dialog later.
    return !running;
  });
  dialog.onShown([&] {
    // TSOUND is evaluated only when the runtime defines that function.
    if (rt.findFunction("TSOUND")) rt.evaluate("TSOUND(5)");
    ui::fitTitle(*dialog.widget());
  });
  dialog.exec();
  rt.workspace().closeAll();
}

}  // namespace storage::screens
