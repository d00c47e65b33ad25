// The operator of the command line: messages go to a stream in UTF-8, questions take their
// default answer.
#pragma once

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

 private:
  std::ostream& out_;
};

}  // namespace app
