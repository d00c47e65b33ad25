// A serial port for the line machines' tests: what the test lets arrive is read at the next read
// (up to the reader's buffer), and what the machine writes is kept in order.
#pragma once

#include <algorithm>
#include <string>

#include "platform/serial_port.h"

namespace transfer::test {

class LinePort : public platform::SerialPort {
 public:
  void arrive(const std::string& bytes) { incoming_ += bytes; }
  // What was written since the last call.
  std::string takeWritten() { return std::exchange(written_, {}); }
  void refuseWrites() { refuse_ = true; }

  size_t read(char* buffer, size_t max) override {
    const size_t n = std::min(max, incoming_.size());
    std::copy_n(incoming_.begin(), n, buffer);
    incoming_.erase(0, n);
    return n;
  }
  bool write(const char* data, size_t size) override {
    if (refuse_) return false;
    written_.append(data, size);
    return true;
  }
  int takeErrors() override { return 0; }
  void close() override {}

 private:
  std::string incoming_;
  std::string written_;
  bool refuse_ = false;
};

}  // namespace transfer::test
