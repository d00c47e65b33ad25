/*
 * Writes a pull's spool as a fixed-width header line, one CR LF line per frame and a completion
 * line, keeping its own write offset. create resets the state and writes the header; append and
 * complete then extend the file in that order, each through write at size_. readSpoolHeader parses
 * the same layout that headerLine produces and checks the file's last bytes for the completion
 * line.
 */
#include "transfer/pull_spool.h"

#include <system_error>

#include "common/thai_text.h"
#include "transfer/strict_fields.h"
#include "xbase/value_text.h"

namespace transfer {

namespace {

constexpr std::string_view kHeader = "PULL ";
constexpr size_t kCodeColumns = 10;
constexpr size_t kDateColumns = 10;
constexpr const char* kLineEnd = "\r\n";

std::string headerLine(const RequestScope& scope) {
  std::string code = scope.code;
  // The code is blank-padded or cut to ten columns so the header keeps a fixed length; a longer
  // code loses its tail.
  code.resize(kCodeColumns, ' ');
  return std::string(kHeader) + code + (scope.everyMerchant ? " *" : " 1") + " " + xbase::dateToText(scope.first) +
         " " + xbase::dateToText(scope.last) + kLineEnd;
}

// This must match headerLine: "PULL " 5, code 10, flag and its space 2, space 1, date 10, space 1,
// date 10, CR LF 2, which is 41 when dates print in ten columns.
size_t headerLength() { return kHeader.size() + kCodeColumns + 2 + 1 + kDateColumns + 1 + kDateColumns + 2; }

std::string failed(const std::string& path, const std::system_error& e) {
  return common::thai("เขียนแฟ้ม ") + path + common::thai(" ไม่ได้: ") + e.code().message();
}

}  // namespace

bool PullSpool::create(const std::string& path, const RequestScope& scope, std::string& why) {
  // The earlier file is closed and the counters are reset before create, so a failed create leaves
  // no file open and the counts at zero.
  file_.close();
  size_ = 0;
  frames_ = 0;
  last_.clear();
  if (!file_.create(path)) {
    why = common::thai("สร้างแฟ้ม ") + path + common::thai(" ไม่ได้: ") + std::generic_category().message(file_.errorCode());
    return false;
  }
  return write(headerLine(scope), why);
}

bool PullSpool::append(std::string_view frame, std::string& why) {
  // Only the frame just before is compared: a skipped duplicate returns true without counting, and
  // an equal frame seen earlier is written again.
  if (frame == last_) return true;
  if (!write(std::string(frame) + kLineEnd, why)) return false;
  last_ = frame;
  ++frames_;
  return true;
}

bool PullSpool::complete(std::string& why) {
  if (!write(std::string(kCompleted) + kLineEnd, why)) return false;
  try {
    // The sync comes after the completion line is written; the file is closed only when both
    // succeed.
    file_.sync();
  } catch (const std::system_error& e) {
    why = failed(file_.path(), e);
    return false;
  }
  file_.close();
  return true;
}

bool PullSpool::write(std::string_view text, std::string& why) {
  try {
    file_.writeAt(size_, text.data(), text.size());
  } catch (const std::system_error& e) {
    why = failed(file_.path(), e);
    return false;
  }
  // size_ advances only after a successful write, so a failed write leaves the next one at the
  // same offset.
  size_ += text.size();
  return true;
}

std::optional<SpoolHeader> readSpoolHeader(const std::string& path) {
  platform::File file;
  if (!file.open(path, platform::File::Access::ReadOnly)) return std::nullopt;
  try {
    std::string head(headerLength(), '\0');
    // A file that is too short, lacks the prefix, or has no CR LF at the header's end is not a
    // spool.
    if (file.readAt(0, head.data(), head.size()) != head.size() || head.compare(0, kHeader.size(), kHeader) != 0 ||
        head.compare(head.size() - 2, 2, kLineEnd) != 0)
      return std::nullopt;
    SpoolHeader header;
    size_t at = kHeader.size();
    header.scope.code = head.substr(at, kCodeColumns);
    while (!header.scope.code.empty() && header.scope.code.back() == ' ') header.scope.code.pop_back();
    // Skips the code and the blank before the flag; the flag and its blank come next.
    at += kCodeColumns + 1;
    if (head[at] != '*' && head[at] != '1') return std::nullopt;
    header.scope.everyMerchant = head[at] == '*';
    at += 2;
    const std::optional<xbase::JulianDay> first = strictDate(std::string_view(head).substr(at, kDateColumns));
    const std::optional<xbase::JulianDay> last = strictDate(std::string_view(head).substr(at + kDateColumns + 1, kDateColumns));
    if (!first || !last) return std::nullopt;
    header.scope.first = *first;
    header.scope.last = *last;
    const std::string tail = std::string(kCompleted) + kLineEnd;
    const uint64_t size = file.size();
    // The completion line is looked for only when the file holds at least the header and that
    // line, so a complete spool with no frames still reads complete.
    if (size >= head.size() + tail.size()) {
      std::string end(tail.size(), '\0');
      header.complete = file.readAt(size - tail.size(), end.data(), end.size()) == end.size() && end == tail;
    }
    return header;
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

}  // namespace transfer
