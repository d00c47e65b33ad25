// Serial ports of the host: COMn devices (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*, pseudo-
// terminals) opened without blocking, with line settings, a read that returns at once with what
// has arrived, write, the error state and close. Opening raises DTR.
#pragma once

#include <memory>
#include <string>

namespace platform {

struct LineSettings {
  int baud = 9600;
  char parity = 'E';  // N, E or O
  int dataBits = 7;   // 5..8
  int stopBits = 1;   // 1 or 2
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Bytes received since the last read, at most max; 0 when none. Never blocks.
  virtual size_t read(char* buffer, size_t max) = 0;
  virtual bool write(const char* data, size_t size) = 0;
  // The device's error flags since the last call (and clears them); 0 when none.
  virtual int takeErrors() = 0;
  virtual void close() = 0;
};

class PosixSerialPort : public SerialPort {
 public:
  // Opens the device; nullptr with the reason (missing device, no permission — the user belongs
  // in the dialout group —, in use by another program) when it cannot be had.
  static std::unique_ptr<PosixSerialPort> open(const std::string& device, std::string& why);
  ~PosixSerialPort() override;
  // Applies the settings; false with the reason when the device cannot do them.
  bool configure(const LineSettings& settings, std::string& why);
  size_t read(char* buffer, size_t max) override;
  bool write(const char* data, size_t size) override;
  int takeErrors() override;
  void close() override;
  int fd() const { return fd_; }

 private:
  explicit PosixSerialPort(int fd, std::string device) : fd_(fd), device_(std::move(device)) {}
  int fd_;
  std::string device_;
  int errors_ = 0;
};

// Whether a baud rate is one the serial devices of this host can be set to.
bool supportedBaud(int baud);

}  // namespace platform
