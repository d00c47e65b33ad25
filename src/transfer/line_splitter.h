// Splits what arrives on the line into lines ending with a terminator (CR LF, or CR for the modem
// commands). A read may bring several lines, or part of one: each complete line is returned on
// its own and a part waits for the rest. What is kept is bounded: a line longer than `longest`
// is not stored but returned, when its terminator comes, as an overlong line without its text.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace transfer {

struct ReceivedText {
  std::string text;       // without the terminator; empty when overlong
  bool overlong = false;  // longer than the splitter's longest line
};

class LineSplitter {
 public:
  LineSplitter(size_t longest, std::string terminator);

  void push(std::string_view bytes);
  // The next complete line, oldest first.
  std::optional<ReceivedText> next();
  // Bytes of an unfinished line held (at most longest + the terminator's length).
  size_t pending() const { return current_.size(); }
  bool hasPartialLine() const { return !current_.empty() || overlong_; }
  // Forgets the unfinished line and the lines not yet taken.
  void clear();

 private:
  size_t longest_;
  std::string terminator_;
  std::string current_;
  bool overlong_ = false;
  std::deque<ReceivedText> lines_;
};

}  // namespace transfer
