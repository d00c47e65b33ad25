// A pseudo-terminal pair: the program holds the master side and another program opens the
// slave device as if it were a serial port (the scale simulator, and tests of the reading).
#pragma once

#include <memory>
#include <string>

namespace platform {

class PseudoTerminal {
 public:
  // nullptr with the reason when the system gives none.
  static std::unique_ptr<PseudoTerminal> open(std::string& why);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The slave device's path (/dev/pts/N).
  const std::string& devicePath() const { return path_; }
  // Writes to the line without blocking; bytes nobody reads are dropped once the line's buffer
  // is full. False when the line is gone.
  bool write(const std::string& bytes);
  // Reads what the other side wrote (0 when nothing), without blocking.
  size_t read(char* buffer, size_t max);
  int masterFd() const { return master_; }

 private:
  PseudoTerminal(int master, std::string path) : master_(master), path_(std::move(path)) {}
  int master_;
  std::string path_;
};

}  // namespace platform
