// Two serial ports joined as by a cable: what one end writes the other reads. The line from the
// server to the client, and back, can be given a fault: each written text passes a filter that
// may change it, drop it or hold it back for a while (by the fake clock).
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace transfer::test {

class LinkedEnd : public platform::SerialPort {
 public:
  LinkedEnd(const platform::FakeClock& clock) : clock_(clock) {}
  void join(LinkedEnd& other) { other_ = &other; }
  // What this end writes passes the filter on its way; it returns what arrives and after how long.
  struct Passage {
    std::string text;
    int delayMs = 0;
  };
  std::function<Passage(const std::string&)> filter;
  // Bytes written by this end, in order, as the test sees them (before the filter); a long run
  // (a year's frames) turns the record off.
  std::string written;
  bool keepWritten = true;
  bool carrierLost = false;

  size_t read(char* buffer, size_t max) override {
    std::string& in = arrived();
    const size_t n = std::min(max, in.size());
    std::copy_n(in.begin(), n, buffer);
    in.erase(0, n);
    return n;
  }
  bool write(const char* data, size_t size) override {
    const std::string text(data, size);
    if (keepWritten) written += text;
    const Passage p = filter ? filter(text) : Passage{text, 0};
    other_->pending_.push_back({clock_.monotonicMs() + p.delayMs, p.text});
    return true;
  }
  int takeErrors() override { return carrierLost ? 1 : 0; }
  void close() override {}

 private:
  std::string& arrived() {
    while (!pending_.empty() && pending_.front().at <= clock_.monotonicMs()) {
      in_ += pending_.front().text;
      pending_.pop_front();
    }
    return in_;
  }
  struct Pending {
    int64_t at;
    std::string text;
  };
  const platform::FakeClock& clock_;
  LinkedEnd* other_ = nullptr;
  std::deque<Pending> pending_;
  std::string in_;
};

}  // namespace transfer::test
