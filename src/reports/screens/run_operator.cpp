#include "reports/screens/run_operator.h"

#include <QApplication>

namespace reports::screens {

void RunOperator::progress(long done, long total) {
  if (!meter_) {
    base_.progress(done, total);
    return;
  }
  meter_->setValue(total > 0 ? static_cast<int>(std::min(done, total) * 100 / total) : 0);
  // The Cancel button's click, and the meter's painting, happen here between two records.
  QApplication::processEvents();
}

void RunOperator::refresh() {
  if (meter_) QApplication::processEvents();
  else base_.refresh();
}

}  // namespace reports::screens
