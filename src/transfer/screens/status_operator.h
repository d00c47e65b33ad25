// An operator for work that runs unattended: messages and alerts are kept as the last note for
// a window to show, questions take their default, nothing waits for a person.
#pragma once

#include <string>

#include "common/operator_interface.h"

namespace transfer::screens {

class StatusOperator : public common::SilentOperator {
 public:
  void message(const std::string& text, const std::string&) override { note_ = text; }
  void alert(const std::string& text, const std::string&) override { note_ = text; }
  const std::string& note() const { return note_; }
  void setNote(std::string text) { note_ = std::move(text); }

 private:
  std::string note_;
};

}  // namespace transfer::screens
