// A fault hook that holds this process at the first operation of one kind on one path (a whole-file
// lock about to be tried, a file about to be made): it says so on one pipe and goes on once a
// character comes on the other, so that another process can act in between. It injects no fault.
#pragma once

#include <string>
#include <utility>

#include "platform/fault_hook.h"
#include "support/test_support.h"

namespace testsupport {

class PauseAt : public platform::FaultHook {
 public:
  PauseAt(platform::IoOp op, std::string path, Pipe& arrived, Pipe& goOn)
      : op_(op), path_(std::move(path)), arrived_(arrived), goOn_(goOn) {}
  platform::IoFault check(platform::IoOp op, const std::string& path) override {
    if (op == op_ && path == path_ && !paused_) {
      paused_ = true;
      arrived_.send('p');
      goOn_.receive();
    }
    return platform::IoFault::None;
  }

 private:
  platform::IoOp op_;
  std::string path_;
  Pipe& arrived_;
  Pipe& goOn_;
  bool paused_ = false;
};

}  // namespace testsupport
