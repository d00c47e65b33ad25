// The operator of a long run started from a screen (a report, a maintenance run): the run's
// progress moves a meter (0-100) and a Cancel of the screen stops the run where the run next
// asks (cancelRequested); every message, question and beep goes on to the program's operator.
// The screen is kept alive while the meter moves, so the operator can press Cancel during the
// run.
//
// The meter is one the screen shows (showOn), or, for runs that go table by table, a window of
// its own for each wait text of the run (windowsFor): the run's title, the text, a meter and a
// Cancel button (also Escape and the close box). An empty wait text takes the window down.
#pragma once

#include <QFont>
#include <QPointer>
#include <QProgressBar>
#include <memory>
#include <string>

#include "common/operator_interface.h"

class QWidget;

namespace ui {

class Dialog;

class RunOperator : public common::OperatorInterface {
 public:
  explicit RunOperator(common::OperatorInterface& base);
  ~RunOperator() override;

  // The meter the progress shows on (nullptr: the program operator's own progress).
  void showOn(QProgressBar* meter) { meter_ = meter; }
  // Each wait text in a progress window of its own with this title (code page 874).
  void windowsFor(QWidget* parent, const std::string& title, const QFont& font);
  // The operator asked the run to stop.
  void cancel() { cancelled_ = true; }

  void message(const std::string& text, const std::string& title) override { base_.message(text, title); }
  void alert(const std::string& text, const std::string& title) override { base_.alert(text, title); }
  bool askYesNo(const std::string& text, const std::string& title, bool defaultYes) override {
    return base_.askYesNo(text, title, defaultYes);
  }
  void waitText(const std::string& text) override;
  void progress(long done, long total) override;
  void beep() override { base_.beep(); }
  void notice(const std::string& text) override { base_.notice(text); }
  void refresh() override;
  // With a progress window up, a Cancel clicked there is taken in first.
  bool cancelRequested() override;

 private:
  common::OperatorInterface& base_;
  QPointer<QProgressBar> meter_;
  bool cancelled_ = false;
  // The progress windows' place, title and font; the window showing (if any).
  bool windows_ = false;
  QPointer<QWidget> parent_;
  std::string title_;
  QFont font_;
  std::unique_ptr<Dialog> window_;
  int percent_ = 0;
};

}  // namespace ui
