#include "app/console_operator.h"

#include "xbase/codepage.h"

namespace app {

namespace {
std::string trimmed(const std::string& cp874) {
  std::string s = xbase::cp874ToUtf8(cp874);
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}
}  // namespace

void ConsoleOperator::message(const std::string& text, const std::string& title) {
  out_ << trimmed(title) << ": " << xbase::cp874ToUtf8(text) << '\n';
}

void ConsoleOperator::alert(const std::string& text, const std::string& title) { message(text, title); }

bool ConsoleOperator::askYesNo(const std::string& text, const std::string& title, bool defaultYes) {
  out_ << trimmed(title) << ": " << xbase::cp874ToUtf8(text) << (defaultYes ? " (yes)" : " (no)") << '\n';
  return defaultYes;
}

void ConsoleOperator::waitText(const std::string& text) {
  if (!text.empty()) out_ << xbase::cp874ToUtf8(text) << '\n';
}

void ConsoleOperator::progress(long done, long total) {
  if (total > 0 && done == total) out_ << done << '/' << total << '\n';
}

}  // namespace app
