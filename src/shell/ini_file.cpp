/*
 * Holds an INI file as a vector of lines with line ends removed, so a save writes back every line
 * it does not touch. findSection finds the first header whose name matches without regard to case
 * or surrounding blanks. sectionEnd stops at the next header, and findKey searches between the two
 * for an uncommented line containing "=". get, set and section are built on these three lookups;
 * update wraps a fresh load, the caller's change and a save under a file lock, and writes only
 * when the lines differ.
 */
#include "shell/ini_file.h"

#include <cerrno>
#include <cstring>

#include "platform/file.h"
#include "platform/host_path.h"
#include "platform/replaced_file_lock.h"

namespace shell {

namespace {
std::string trim(const std::string& s) {
  // Only spaces and tabs are stripped; an all-blank string gives "". Example: " a b\t" becomes "a
  // b".
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}
bool sameName(const std::string& a, const std::string& b) {
  return platform::asciiUpper(trim(a)) == platform::asciiUpper(trim(b));
}
// "[name]" -> name; otherwise empty optional.
std::optional<std::string> headerName(const std::string& line) {
  std::string t = trim(line);
  // The size check keeps a lone "[" from counting as a header; "[]" yields an empty name, and
  // inner blanks such as "[ A ]" stay until sameName trims them.
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') return t.substr(1, t.size() - 2);
  return std::nullopt;
}
}  // namespace

bool IniFile::load(const std::string& path) {
  path_ = path;
  lines_.clear();
  error_.clear();
  std::string data;
  int code = 0;
  existed_ = platform::readWholeFile(path, data, code);
  if (!existed_) {
    // A missing file loads as empty and succeeds, with existed_ false; any other read error fails
    // with its errno text.
    if (code == ENOENT) return true;
    error_ = std::strerror(code);
    return false;
  }
  size_t pos = 0;
  // Data ending in "\n" adds no empty last line, because the loop stops once pos reaches the size;
  // a last line without "\n" is still kept.
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    std::string line = data.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(line);
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return true;
}

int IniFile::findSection(const std::string& section) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (auto name = headerName(lines_[i]); name && sameName(*name, section)) return static_cast<int>(i);
  return -1;
}

int IniFile::sectionEnd(int header) const {
  // header must be a valid index as returned by findSection; the result is the next header's index
  // or lines_.size().
  size_t i = static_cast<size_t>(header) + 1;
  while (i < lines_.size() && !headerName(lines_[i])) ++i;
  return static_cast<int>(i);
}

int IniFile::findKey(int header, const std::string& key) const {
  int end = sectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    const std::string& line = lines_[static_cast<size_t>(i)];
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string t = trim(line);
    // A line whose first non-blank character is ';' is a comment even when it contains '='.
    if (t.empty() || t[0] == ';') continue;
    // The key is the text before the first '=', so "a=b=c" has key "a" and value "b=c".
    if (sameName(line.substr(0, eq), key)) return i;
  }
  return -1;
}

std::optional<std::string> IniFile::get(const std::string& section, const std::string& key) const {
  int header = findSection(section);
  if (header < 0) return std::nullopt;
  int line = findKey(header, key);
  if (line < 0) return std::nullopt;
  const std::string& l = lines_[static_cast<size_t>(line)];
  return trim(l.substr(l.find('=') + 1));
}

void IniFile::set(const std::string& section, const std::string& key, const std::string& value) {
  int header = findSection(section);
  if (header < 0) {
    // Keeps one blank line between the previous last non-blank line and the new section.
    if (!lines_.empty() && !trim(lines_.back()).empty()) lines_.push_back("");
    lines_.push_back("[" + section + "]");
    lines_.push_back(key + "=" + value);
    return;
  }
  int line = findKey(header, key);
  if (line >= 0) {
    // The whole line is rewritten as key=value, so any old spacing or case of the key is replaced
    // by the caller's.
    lines_[static_cast<size_t>(line)] = key + "=" + value;
    return;
  }
  // After the section's last non-blank line.
  int end = sectionEnd(header);
  int at = end;
  while (at - 1 > header && trim(lines_[static_cast<size_t>(at - 1)]).empty()) --at;
  lines_.insert(lines_.begin() + at, key + "=" + value);
}

bool IniFile::save() {
  std::string data;
  for (const auto& l : lines_) data += l + "\r\n";
  int code = 0;
  if (!platform::writeFileAtomically(path_, data, code)) {
    error_ = std::strerror(code);
    return false;
  }
  existed_ = true;
  return true;
}

bool IniFile::update(const std::function<void(IniFile&)>& change) {
  platform::ReplacedFileLock lock;
  int code = 0;
  if (!lock.acquire(path_, code)) {
    error_ = std::strerror(code);
    return false;
  }
  if (!load(path_)) return false;
  // The snapshot is taken after the fresh load, so the comparison sees only what change did.
  const std::vector<std::string> before = lines_;
  change(*this);
  if (lines_ == before) {
    // With no change nothing is written; removeIfCreated runs here and after a failed save, but
    // not after a successful one.
    lock.removeIfCreated();
    return true;
  }
  if (save()) return true;
  lock.removeIfCreated();
  return false;
}

std::vector<std::pair<std::string, std::string>> IniFile::section(const std::string& name) const {
  std::vector<std::pair<std::string, std::string>> out;
  int header = findSection(name);
  if (header < 0) return out;
  int end = sectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    const std::string& l = lines_[static_cast<size_t>(i)];
    size_t eq = l.find('=');
    std::string t = trim(l);
    if (eq == std::string::npos || t.empty() || t[0] == ';') continue;
    // Both key and value are trimmed; comments and lines without '=' are skipped by the same rules
    // as findKey.
    out.emplace_back(trim(l.substr(0, eq)), trim(l.substr(eq + 1)));
  }
  return out;
}

}  // namespace shell
