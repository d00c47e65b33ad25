// The operator of a report run started from the range dialog: the run's progress moves the
// dialog's meter (0-100, NACTUAL) and the dialog's Cancel stops the run between records; every
// message, question, wait and beep goes on to the program's operator. The screen is kept alive
// while the meter moves, so the operator can press Cancel during the run.
#pragma once

#include <QPointer>
#include <QProgressBar>

#include "common/operator_interface.h"

namespace reports::screens {

class RunOperator : public common::OperatorInterface {
 public:
  explicit RunOperator(common::OperatorInterface& base) : base_(base) {}

  // The meter the progress shows on (nullptr: the program operator's own progress).
  void showOn(QProgressBar* meter) { meter_ = meter; }
  // The operator asked the run to stop.
  void cancel() { cancelled_ = true; }

  void message(const std::string& text, const std::string& title) override { base_.message(text, title); }
  void alert(const std::string& text, const std::string& title) override { base_.alert(text, title); }
  bool askYesNo(const std::string& text, const std::string& title, bool defaultYes) override {
    return base_.askYesNo(text, title, defaultYes);
  }
  void waitText(const std::string& text) override { base_.waitText(text); }
  void progress(long done, long total) override;
  void beep() override { base_.beep(); }
  void notice(const std::string& text) override { base_.notice(text); }
  void refresh() override;
  bool cancelRequested() override { return cancelled_ || base_.cancelRequested(); }

 private:
  common::OperatorInterface& base_;
  QPointer<QProgressBar> meter_;
  bool cancelled_ = false;
};

}  // namespace reports::screens
