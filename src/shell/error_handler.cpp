#include "shell/error_handler.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/process.h"
#include "xbase/codepage.h"
#include "xbase/value_text.h"

namespace shell {

using xbase::ErrorInfo;

namespace {

std::string readProcValue(const char* file, const char* key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) {
      size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      size_t b = line.find_first_not_of(" \t", colon + 1);
      return b == std::string::npos ? std::string() : line.substr(b);
    }
  }
  return {};
}

std::string padRight(std::string s, size_t n) {
  if (s.size() < n) s.resize(n, ' ');
  return s;
}
std::string padLeft(const std::string& s, size_t n) { return s.size() >= n ? s : std::string(n - s.size(), ' ') + s; }

// The error raised on after the handler has had it: never handed to it again.
xbase::Error handledError(const ErrorInfo& e) {
  ErrorInfo done = e;
  done.handled = true;
  return xbase::Error(std::move(done));
}

std::string calledFrom(const xbase::CallLevel& level) {
  return "   Called from: " + level.module + " => " + level.routine + "(" + std::to_string(level.line) + ")";
}

std::string numbered(size_t n) { return padLeft(std::to_string(n), 3); }

std::string withCommas(long long n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

ErrorHandler::ErrorHandler(xbase::Runtime& rt, ErrorDialog& dialog, const platform::Clock& clock,
                           std::string logPath, std::function<void(int)> quit)
    : rt_(rt), dialog_(dialog), clock_(clock), logPath_(std::move(logPath)), quit_(std::move(quit)),
      startedMs_(clock.monotonicMs()) {}

void ErrorHandler::install() {
  rt_.setErrorHandler([this](const ErrorInfo& e) { return handle(e); });
}

bool ErrorHandler::takeNetErr() {
  bool v = netErr_;
  netErr_ = false;
  return v;
}

std::string ErrorHandler::messageText(const ErrorInfo& e) {
  std::string t;
  if (e.osCode != 0) t = "(DOS Error " + std::to_string(e.osCode) + ") ";
  else t = e.severity != xbase::Severity::Warning ? "Error " : "Warning ";
  t += e.subsystem.empty() ? "???" : e.subsystem;
  t += e.subCode ? "/" + std::to_string(e.subCode) : std::string("/???");
  if (!e.description.empty()) t += "  " + e.description;
  if (!e.fileName.empty()) t += ": " + e.fileName + (e.line ? ", line " + std::to_string(e.line) : std::string());
  else if (!e.operation.empty()) t += ": " + e.operation;
  return t;
}

xbase::ErrorResolution ErrorHandler::handle(const ErrorInfo& e) {
  xbase::ErrorResolution r;
  // Refusals the retry loops expect.
  if (e.genCode == xbase::kErrZeroDiv) {
    r.substitute = true;
    r.value = xbase::Value::number(0, -1, 0);
    return r;
  }
  if ((e.genCode == xbase::kErrOpen && (e.osCode == 32 || e.osCode == 5) && e.canDefault) ||
      (e.genCode == xbase::kErrAppendLock && e.canDefault)) {
    netErr_ = true;
    r.substitute = true;
    r.value = xbase::Value::logical(false);
    return r;
  }
  if (inside_) {
    // An error while the handler is at work: nothing more is safe to show.
    quit_(1);
    throw handledError(e);
  }
  inside_ = true;
  std::string text;
  const int reportLine = __LINE__ + 2;
  try {
    text = report(e);
  } catch (const std::exception& second) {
    // The report itself failed: say so and end.
    std::string what = second.what();
    if (const auto* xe = dynamic_cast<const xbase::Error*>(&second)) what = messageText(xe->info());
    try {
      dialog_.fatal(xbase::cp874ToUtf8(what) + " from Errorsys, line:" + padLeft(std::to_string(reportLine), 3));
    } catch (...) {
    }
    inside_ = false;
    quit_(1);
    throw handledError(e);
  }
  ErrorChoice choice = ErrorChoice::Quit;
  try {
    std::ofstream(logPath_, std::ios::binary | std::ios::trunc) << text;
    std::vector<std::string> calls;
    for (auto it = rt_.calls().levels().rbegin(); it != rt_.calls().levels().rend(); ++it)
      calls.push_back(calledFrom(*it));
    choice = dialog_.choose(xbase::cp874ToUtf8("   Error description: " + messageText(e)), calls, e.canRetry,
                            e.canDefault);
  } catch (...) {
    inside_ = false;
    quit_(1);
    throw;
  }
  inside_ = false;
  if (choice == ErrorChoice::Retry && e.canRetry && mainWindowRunning_) {
    r.retry = true;
    return r;
  }
  if (choice == ErrorChoice::Default && e.canDefault) {
    r.substitute = true;
    r.value = xbase::Value::logical(false);
    return r;
  }
  quit_(1);
  throw handledError(e);
}

std::string ErrorHandler::valueText(const xbase::Value& v) {
  switch (v.type()) {
    case xbase::Value::Type::Nil: return {};
    case xbase::Value::Type::Logical: return v.asLogical() ? ".T." : ".F.";
    case xbase::Value::Type::Text: return "\"" + v.asText() + "\"";
    case xbase::Value::Type::Date: return xbase::dateToText(v.asDate());
    case xbase::Value::Type::Array: return "Len: " + padLeft(std::to_string(v.asArray().size()), 4);
    case xbase::Value::Type::Number: {
      std::string t = xbase::numberToText(v);
      size_t b = t.find_first_not_of(' ');
      return b == std::string::npos ? t : t.substr(b);
    }
  }
  return {};
}

std::string ErrorHandler::report(const ErrorInfo& e) const {
  std::ostringstream o;
  const char* nl = "\r\n";
  const std::string exePath = platform::executablePath();
  long long exeSize = 0;
  if (!exePath.empty()) {
    std::ifstream f(exePath, std::ios::binary | std::ios::ate);
    exeSize = f ? static_cast<long long>(f.tellg()) : 0;
  }
  const int64_t secs = (clock_.monotonicMs() - startedMs_) / 1000;
  const platform::LocalTime now = clock_.now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d, %02d:%02d:%02d", now.day, now.month, now.year, now.hour,
                now.minute, now.second);

  o << "Application" << nl << "===========" << nl;
  o << "   Path and name: " << exePath << " (" << sizeof(void*) * 8 << " bits)" << nl;
  o << "   Size: " << withCommas(exeSize) << " bytes" << nl;
  o << "   Time from start: " << secs / 3600 << " hours " << secs / 60 % 60 << " mins " << secs % 60 << " secs " << nl;
  o << "   Error occurred at: " << stamp << nl;
  o << "   Error description: " << xbase::cp874ToUtf8(messageText(e)) << nl;
  if (!e.args.empty()) {
    o << "   Args:" << nl;
    for (size_t i = 0; i < e.args.size(); ++i)
      o << "     [" << padLeft(std::to_string(i + 1), 4) << "] = " << e.args[i].typeLetter() << "   "
        << xbase::cp874ToUtf8(valueText(e.args[i])) << nl;
  }

  o << nl << "Stack Calls" << nl << "===========" << nl;
  const auto& levels = rt_.calls().levels();
  size_t listed = 0;
  for (auto it = levels.rbegin(); it != levels.rend() && listed < xbase::CallStack::kMaxLevels; ++it, ++listed)
    o << xbase::cp874ToUtf8(calledFrom(*it)) << nl;

  o << nl << "System" << nl << "======" << nl;
  std::string cpu = readProcValue("/proc/cpuinfo", "model name");
  std::string mhz = readProcValue("/proc/cpuinfo", "cpu MHz");
  o << "   CPU type: " << cpu << " " << (mhz.empty() ? "0" : mhz.substr(0, mhz.find('.'))) << " Mhz" << nl;
  std::string memKb = readProcValue("/proc/meminfo", "MemTotal");
  long long memMb = memKb.empty() ? 0 : std::stoll(memKb) / 1024;
  o << "   Hardware memory: " << (memMb + 1) << " megs" << nl << nl;
  // Resource percentages of another operating system: not known here.
  o << "   Free System resources: 0 %" << nl << "        GDI    resources: 0 %" << nl
    << "        User   resources: 0 %" << nl << nl;
  o << "   Compiler version: " <<
#ifdef __VERSION__
      "C++ " __VERSION__
#else
      ""
#endif
    << nl;
  const platform::SystemVersion system = platform::systemVersion();
  o << "   Windows version: " << system.name << " " << system.release << ", Build " << system.build << " " << nl << nl;
  o << "   Windows total applications running: 0" << nl;

  o << nl << "Variables in use" << nl << "================" << nl << "   Procedure     Type   Value" << nl
    << "   ==========================" << nl;
  auto variable = [&](const char* kind, size_t n, const xbase::Value& v) {
    o << "     " << kind << " " << numbered(n) << ":    " << v.typeLetter() << "    " << xbase::cp874ToUtf8(valueText(v))
      << nl;
  };
  listed = 0;
  for (auto it = levels.rbegin(); it != levels.rend() && listed < xbase::CallStack::kMaxLevels; ++it, ++listed) {
    o << "   " << it->routine << nl;
    for (size_t i = 0; i < it->params.size(); ++i) variable("Param", i + 1, it->params[i]);
    for (size_t i = 0; i < it->locals.size(); ++i) variable("Local", i + 1, it->locals[i]);
  }
  // The memory variables of the runtime: the publics, then each private frame.
  size_t frame = SIZE_MAX;
  for (const auto& m : rt_.vars().list()) {
    if (m.frame != frame) {
      frame = m.frame;
      o << "   " << (frame == 0 ? std::string("Public") : "Private " + std::to_string(frame)) << nl;
    }
    o << "     " << padRight(m.name, 12) << m.value->typeLetter() << "    " << xbase::cp874ToUtf8(valueText(*m.value))
      << nl;
  }

  o << nl << "Linked RDDs" << nl << "===========" << nl << "   DBF" << nl << "   DBFNTX" << nl;

  o << nl << "DataBases in use" << nl << "================" << nl;
  xbase::Workspace& ws = rt_.workspace();
  for (int a = 1; a <= xbase::Workspace::kMaxAreas; ++a) {
    xbase::WorkArea& area = ws.area(a);
    if (!area.isOpen()) continue;
    o << nl << padLeft(std::to_string(a), 3) << ": " << (a == ws.currentNumber() ? "=> " : "   ")
      << padRight(area.alias(), 15) << std::string(20, ' ') << "RddName: DBFNTX" << nl;
    o << "     ==============================" << nl << "     RecNo    RecCount    BOF   EOF" << nl;
    o << "    " << padLeft(std::to_string(area.recNo()), 7) << "      " << padLeft(std::to_string(area.recCount()), 7)
      << "      " << (area.bof() ? ".T." : ".F.") << "   " << (area.eof() ? ".T." : ".F.") << nl << nl;
    o << "     Indexes in use " << std::string(23, ' ') << "TagName" << nl;
    for (int i = 1; i <= area.orderCount() && i <= 15; ++i) {
      std::string tag = area.index(i).path();
      tag = tag.substr(tag.find_last_of('/') + 1);
      o << std::string(8, ' ') << (i == area.order() ? "=> " : "   ") << padRight(area.index(i).expression(), 35)
        << tag << nl;
    }
    o << nl << "     Relations in use" << nl;
    const auto relations = area.relations();
    for (size_t i = 0; i < relations.size() && i < 8; ++i)
      o << std::string(8, ' ') << padLeft(std::to_string(i + 1), 10) << ": TO " << relations[i].expression << " INTO "
        << ws.area(relations[i].child).alias() << nl;
  }

  o << nl << "Classes in use:" << nl << "===============" << nl;

  o << nl << "Memory Analysis" << nl << "===============" << nl;
  o << "      0 Static variables" << nl << nl;
  o << "   Dynamic memory consume:" << nl;
  std::string rss = readProcValue("/proc/self/status", "VmRSS");
  std::string hwm = readProcValue("/proc/self/status", "VmHWM");
  auto bytes = [](const std::string& kb) { return kb.empty() ? 0LL : std::stoll(kb) * 1024; };
  o << "      Actual  Value: " << bytes(rss) << " bytes" << nl;
  o << "      Highest Value: " << bytes(hwm) << " bytes" << nl;
  return o.str();
}

}  // namespace shell
