// An error dialog whose operator lets every failure pass (Default): the tests of what the layers
// above make of a refused write.
#pragma once

#include <string>
#include <vector>

#include "shell/error_handler.h"

namespace testsupport {

struct DefaultingDialog : shell::ErrorDialog {
  shell::ErrorChoice choose(const std::string& description, const std::vector<std::string>& stack, bool,
                            bool) override {
    shown.push_back(description);
    calls.push_back(stack);
    return shell::ErrorChoice::Default;
  }
  void fatal(const std::string&) override {}
  std::vector<std::string> shown;               // the error descriptions, in order
  std::vector<std::vector<std::string>> calls;  // the stack calls listed with each
};

}  // namespace testsupport
