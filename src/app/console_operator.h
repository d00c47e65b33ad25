// The operator of the command line: messages go to a stream in UTF-8, questions take their
// default answer unless the command settled the answer (an option such as --overwrite). A run's progress is told when it completes, or at every step when asked (a
// line that updates itself on a terminal). Cancel is Ctrl-C while an InterruptToCancel lives.
#pragma once

#include <csignal>
#include <optional>
#include <ostream>

#include "common/operator_interface.h"

namespace app {

class ConsoleOperator : public common::OperatorInterface {
 public:
  explicit ConsoleOperator(std::ostream& out) : out_(out) {}
  void message(const std::string& text, const std::string& title) override;
  void alert(const std::string& text, const std::string& title) override;
  bool askYesNo(const std::string& text, const std::string& title, bool defaultYes) override;
  void waitText(const std::string& text) override;
  void progress(long done, long total) override;
  void beep() override {}
  void notice(const std::string&) override {}
  void refresh() override {}
  // Whether Ctrl-C was pressed while an InterruptToCancel lived.
  bool cancelRequested() override;

  // From now on every progress step is told as a percentage: on a terminal one line rewritten
  // in place (terminal true), else a line per step.
  void showEveryStep(bool terminal) {
    everyStep_ = true;
    terminal_ = terminal;
  }
  // From now on every question is answered so, whatever its default.
  void answerQuestions(bool yes) { answer_ = yes; }

 private:
  std::ostream& out_;
  bool everyStep_ = false;
  bool terminal_ = false;
  std::optional<bool> answer_;
};

// While it lives, Ctrl-C (SIGINT) does not end the program but asks the run under way to stop
// (ConsoleOperator::cancelRequested), which a run asks between records; the handling before
// comes back when it goes.
class InterruptToCancel {
 public:
  InterruptToCancel();
  ~InterruptToCancel();
  InterruptToCancel(const InterruptToCancel&) = delete;
  InterruptToCancel& operator=(const InterruptToCancel&) = delete;

 private:
  struct sigaction before_ {};
};

}  // namespace app
