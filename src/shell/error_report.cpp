/*
 * Builds the error report as one string, section by section, each line ended by CR LF. The text
 * comes from the runtime's call stack, memory variables and work areas, from the executable file,
 * and from /proc values read by `readProcValue`. `errorMessageText`, `errorValueText` and
 * `calledFrom` also serve the error handler's dialog. Texts of the runtime pass through
 * `cp874ToUtf8` before they are written.
 */
#include "shell/error_report.h"

#include <climits>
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

// Returns the value of the first line that starts with key, with blanks and tabs after the colon
// skipped. "MemTotal:   2048000 kB" gives "2048000 kB". A missing file or key gives empty, and a
// matching line without a colon is skipped.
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

// Both paddings only widen; a longer text is never cut.
std::string padRight(std::string s, size_t n) {
  if (s.size() < n) s.resize(n, ' ');
  return s;
}
std::string padLeft(const std::string& s, size_t n) { return s.size() >= n ? s : std::string(n - s.size(), ' ') + s; }

std::string numbered(size_t n) { return padLeft(std::to_string(n), 3); }

// A comma goes before each digit whose distance from the end is a multiple of three. For 1234567
// that is before indexes 1 and 4: "1,234,567".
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

std::string calledFrom(const xbase::CallLevel& level) {
  return "   Called from: " + level.module + " => " + level.routine + "(" + std::to_string(level.line) + ")";
}

std::string errorMessageText(const ErrorInfo& e) {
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

std::string errorValueText(const xbase::Value& v) {
  switch (v.type()) {
    case xbase::Value::Type::Nil: return {};
    case xbase::Value::Type::Logical: return v.asLogical() ? ".T." : ".F.";
    case xbase::Value::Type::Text: return "\"" + v.asText() + "\"";
    case xbase::Value::Type::Date: return xbase::dateToText(v.asDate());
    case xbase::Value::Type::Array: return "Len: " + padLeft(std::to_string(v.asArray().size()), 4);
    case xbase::Value::Type::Number: {
      std::string t = xbase::numberToText(v);
      // Leading blanks of the number's text are dropped, and an all-blank text is returned
      // unchanged.
      size_t b = t.find_first_not_of(' ');
      return b == std::string::npos ? t : t.substr(b);
    }
  }
  return {};
}

std::string errorReport(xbase::Runtime& rt, const ErrorInfo& e, const platform::LocalTime& now, int64_t secs) {
  std::ostringstream o;
  const char* nl = "\r\n";
  const std::string exePath = platform::executablePath();
  long long exeSize = 0;
  // The size stays 0 when the executable's path is unknown or the file cannot be opened.
  if (!exePath.empty()) {
    std::ifstream f(exePath, std::ios::binary | std::ios::ate);
    exeSize = f ? static_cast<long long>(f.tellg()) : 0;
  }
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d, %02d:%02d:%02d", now.day, now.month, now.year, now.hour,
                now.minute, now.second);

  o << "Application" << nl << "===========" << nl;
  o << "   Path and name: " << exePath << " (" << sizeof(void*) * 8 << " bits)" << nl;
  o << "   Size: " << withCommas(exeSize) << " bytes" << nl;
  // 3725 seconds print as "1 hours 2 mins 5 secs".
  o << "   Time from start: " << secs / 3600 << " hours " << secs / 60 % 60 << " mins " << secs % 60 << " secs " << nl;
  o << "   Error occurred at: " << stamp << nl;
  o << "   Error description: " << xbase::cp874ToUtf8(errorMessageText(e)) << nl;
  if (!e.args.empty()) {
    o << "   Args:" << nl;
    for (size_t i = 0; i < e.args.size(); ++i)
      o << "     [" << padLeft(std::to_string(i + 1), 4) << "] = " << e.args[i].typeLetter() << "   "
        << xbase::cp874ToUtf8(errorValueText(e.args[i])) << nl;
  }

  o << nl << "Stack Calls" << nl << "===========" << nl;
  const auto& levels = rt.calls().levels();
  size_t listed = 0;
  // At most kMaxLevels levels are listed, starting from the back of `levels()`.
  for (auto it = levels.rbegin(); it != levels.rend() && listed < xbase::CallStack::kMaxLevels; ++it, ++listed)
    o << xbase::cp874ToUtf8(calledFrom(*it)) << nl;

  o << nl << "System" << nl << "======" << nl;
  std::string cpu = readProcValue("/proc/cpuinfo", "model name");
  std::string mhz = readProcValue("/proc/cpuinfo", "cpu MHz");
  // The MHz text is cut at its point, so "2400.000" shows "2400", and an empty one shows "0".
  o << "   CPU type: " << cpu << " " << (mhz.empty() ? "0" : mhz.substr(0, mhz.find('.'))) << " Mhz" << nl;
  std::string memKb = readProcValue("/proc/meminfo", "MemTotal");
  // `stoll` reads the leading digits and stops at " kB". 2048000 kB give 2000, printed below as
  // 2001.
  long long memMb = memKb.empty() ? 0 : std::stoll(memKb) / 1024;
  o << "   Hardware memory: " << (memMb + 1) << " megs" << nl << nl;
  // Resource percentages of another operating system: not known here.
  o << "   Free System resources: 0 %" << nl << "        GDI    resources: 0 %" << nl
    << "        User   resources: 0 %" << nl << nl;
  // `__VERSION__` is the compiler's version macro of GCC and Clang; without it the line stays
  // empty.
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
    o << "     " << kind << " " << numbered(n) << ":    " << v.typeLetter() << "    " << xbase::cp874ToUtf8(errorValueText(v))
      << nl;
  };
  // Reset so that the variables section has its own cap of kMaxLevels.
  listed = 0;
  for (auto it = levels.rbegin(); it != levels.rend() && listed < xbase::CallStack::kMaxLevels; ++it, ++listed) {
    o << "   " << it->routine << nl;
    for (size_t i = 0; i < it->params.size(); ++i) variable("Param", i + 1, it->params[i]);
    for (size_t i = 0; i < it->locals.size(); ++i) variable("Local", i + 1, it->locals[i]);
  }
  // The memory variables of the runtime: the publics, then each private frame.
  size_t frame = SIZE_MAX;
  for (const auto& m : rt.vars().list()) {
    if (m.frame != frame) {
      frame = m.frame;
      o << "   " << (frame == 0 ? std::string("Public") : "Private " + std::to_string(frame)) << nl;
    }
    o << "     " << padRight(m.name, 12) << m.value->typeLetter() << "    " << xbase::cp874ToUtf8(errorValueText(*m.value))
      << nl;
  }

  o << nl << "Linked RDDs" << nl << "===========" << nl << "   DBF" << nl << "   DBFNTX" << nl;

  o << nl << "DataBases in use" << nl << "================" << nl;
  xbase::Workspace& ws = rt.workspace();
  // Areas 1 to kMaxAreas; closed ones are skipped, and "=> " marks the current one.
  for (int a = 1; a <= xbase::Workspace::kMaxAreas; ++a) {
    xbase::WorkArea& area = ws.area(a);
    if (!area.isOpen()) continue;
    o << nl << padLeft(std::to_string(a), 3) << ": " << (a == ws.currentNumber() ? "=> " : "   ")
      << padRight(area.alias(), 15) << std::string(20, ' ') << "RddName: DBFNTX" << nl;
    o << "     ==============================" << nl << "     RecNo    RecCount    BOF   EOF" << nl;
    o << "    " << padLeft(std::to_string(area.recNo()), 7) << "      " << padLeft(std::to_string(area.recCount()), 7)
      << "      " << (area.bof() ? ".T." : ".F.") << "   " << (area.eof() ? ".T." : ".F.") << nl << nl;
    o << "     Indexes in use " << std::string(23, ' ') << "TagName" << nl;
    // At most 15 orders are listed. The tag is the path after its last '/'; with no '/', npos plus
    // one wraps to 0 and keeps the whole path.
    for (int i = 1; i <= area.orderCount() && i <= 15; ++i) {
      std::string tag = area.index(i).path();
      tag = tag.substr(tag.find_last_of('/') + 1);
      o << std::string(8, ' ') << (i == area.order() ? "=> " : "   ") << padRight(area.index(i).expression(), 35)
        << tag << nl;
    }
    o << nl << "     Relations in use" << nl;
    const auto relations = area.relations();
    // At most 8 relations are listed, each child named by the alias of its area number.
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
  // The kB values become bytes, and a missing value counts as 0.
  auto bytes = [](const std::string& kb) { return kb.empty() ? 0LL : std::stoll(kb) * 1024; };
  o << "      Actual  Value: " << bytes(rss) << " bytes" << nl;
  o << "      Highest Value: " << bytes(hwm) << " bytes" << nl;
  return o.str();
}

}  // namespace shell
