// A server's frames for the line machines' tests: the items given, in order, then the end.
#pragma once

#include <deque>

#include "transfer/frame_writer.h"
#include "transfer/server_poll.h"

namespace transfer::test {

class ListSource : public FrameSource {
 public:
  explicit ListSource(std::deque<Next> items) : items_(std::move(items)) {}
  Next next() override {
    if (items_.empty()) return {};
    Next n = items_.front();
    items_.pop_front();
    return n;
  }

 private:
  std::deque<Next> items_;
};

inline FrameSource::Next frameOf(const FrameRecord& record) {
  return {FrameSource::Next::Kind::Frame, writeFrame(record).line};
}

}  // namespace transfer::test
