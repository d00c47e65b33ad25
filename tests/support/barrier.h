// Holds `count` child processes at a point until all of them have reached it: each says so on
// one pipe and waits on the other, which the parent opens once every one has arrived.
#pragma once

#include <functional>
#include <utility>

#include "support/test_support.h"

namespace testsupport {

class Barrier {
 public:
  explicit Barrier(int count) : count_(count) {}
  // The wait, in a child (its first call only).
  std::function<void()> wait() {
    return [this, passed = false]() mutable {
      if (std::exchange(passed, true)) return;
      arrived_.send('a');
      released_.receive();
    };
  }
  // In the parent, meanwhile.
  void release() {
    for (int n = 0; n < count_; ++n) arrived_.receive();
    for (int n = 0; n < count_; ++n) released_.send('g');
  }

 private:
  int count_;
  Pipe arrived_, released_;
};

}  // namespace testsupport
