/*
 * Collects each page's texts as cells, sorts them by height, then left position, then drawing
 * order, joins the cells of one height into a CSV row and appends the rows to a temporary file
 * beside the target after a byte-order mark. finish() writes the last page, syncs and renames the
 * temporary over the path. The first write or rename error is kept and stops further writes, and
 * the temporary file is removed when the surface is not finished.
 */
#include "reports/csv_surface.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unistd.h>

#include "xbase/codepage.h"

namespace reports {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// "12,345.50" -> "12345.50": an optional minus, digits in groups of three after the first
// group (when grouped), an optional decimal point with digits; a comma or a point at least.
bool plainNumber(const std::string& text, std::string& plain) {
  auto digits = [&text](size_t at) {
    size_t n = 0;
    while (at + n < text.size() && std::isdigit(static_cast<unsigned char>(text[at + n]))) ++n;
    return n;
  };
  // Example "12,345.50": lead "12", the group ",345", then ".50" marks it, giving "12345.50".
  // "1234,567" fails (first group over three digits), "1,23" fails, and "42" fails as unmarked, so
  // it stays a text.
  size_t p = !text.empty() && text[0] == '-' ? 1 : 0;
  const size_t lead = digits(p);
  if (lead == 0) return false;
  std::string out = text.substr(0, p + lead);
  p += lead;
  bool marked = false;
  if (p < text.size() && text[p] == ',' && lead > 3) return false;
  for (; p < text.size() && text[p] == ','; p += 4, marked = true) {
    if (digits(p + 1) != 3) return false;
    out.append(text, p + 1, 3);
  }
  if (p < text.size() && text[p] == '.') {
    const size_t decimals = digits(p + 1);
    if (decimals == 0) return false;
    out.append(text, p, decimals + 1);
    p += decimals + 1;
    marked = true;
  }
  if (p != text.size() || !marked) return false;
  plain = out;
  return true;
}

}  // namespace

std::string csvCell(const std::string& text) {
  std::string plain;
  if (plainNumber(text, plain)) return plain;
  const std::string utf8 = xbase::cp874ToUtf8(text);
  // Quoting happens only for a comma, quote, CR or LF; inner quotes are doubled, so a"b becomes
  // "a""b".
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
  std::string quoted = "\"";
  for (char c : utf8) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

CsvSurface::CsvSurface(std::string path, int dpi, double pageWidth, double pageHeight)
    : path_(std::move(path)), temporary_(platform::temporaryNameBeside(path_)), dpi_(dpi), pageWidth_(pageWidth),
      pageHeight_(pageHeight) {
  // A failed create keeps the error, so later pages skip writing and finish() returns false.
  if (!file_.create(temporary_)) {
    fail(file_.errorCode());
    return;
  }
  try {
    file_.writeAt(0, kByteOrderMark, 3);
    written_ = 3;
  } catch (const std::system_error& e) {
    fail(e.code().value());
  }
}

CsvSurface::~CsvSurface() {
  if (finished_) return;
  file_.close();
  ::unlink(temporary_.c_str());
}

void CsvSurface::text(double x, double y, const std::string& text, const common::PageFont&, common::TextAlign) {
  // Y comes first so that sorting groups a line together; order keeps drawing order for texts at
  // one position.
  if (!suppressed_) page_.push_back({y, x, static_cast<int>(page_.size()), text});
}

double CsvSurface::textWidth(const std::string& text, const common::PageFont& font) const {
  // Example: 10 bytes in a font of width 0 and height 12 give 10 × 6 × 300 / 72 = 250 dots at 300
  // dpi.
  return static_cast<double>(text.size()) * (font.width > 0 ? font.width : font.height / 2) * dpi_ / 72.0;
}

// Nothing is drawn; the result only says whether the picture's file exists.
bool CsvSurface::picture(double, double, double, double, const std::string& file) { return platform::isFile(file); }

void CsvSurface::newPage() { writePage(); }

void CsvSurface::writePage() {
  std::sort(page_.begin(), page_.end(), [](const Cell& a, const Cell& b) {
    return a.y != b.y ? a.y < b.y : a.x != b.x ? a.x < b.x : a.order < b.order;
  });
  std::string rows;
  for (size_t from = 0; from < page_.size();) {
    size_t to = from;
    bool filled = false;
    std::string row;
    // Rows are grouped by exact equality of y: texts at 100.0 and 100.5 make two rows.
    for (; to < page_.size() && page_[to].y == page_[from].y; ++to) {
      if (to > from) row += ',';
      row += csvCell(page_[to].text);
      filled = filled || !page_[to].text.empty();
    }
    if (filled) rows += row + "\r\n";
    from = to;
  }
  page_.clear();
  // The page is cleared even after an error, so cells do not pile up.
  if (!error_.empty() || rows.empty()) return;
  try {
    file_.writeAt(written_, rows.data(), rows.size());
    written_ += rows.size();
  } catch (const std::system_error& e) {
    fail(e.code().value());
  }
}

bool CsvSurface::finish() {
  writePage();
  if (error_.empty()) {
    try {
      // The data is synced to disk before the rename makes it the file of the name.
      file_.sync();
      file_.close();
      int code = 0;
      if (platform::renameFile(temporary_, path_, code)) finished_ = true;
      else fail(code);
    } catch (const std::system_error& e) {
      fail(e.code().value());
    }
  }
  if (!finished_) {
    file_.close();
    ::unlink(temporary_.c_str());
  }
  return finished_;
}

void CsvSurface::fail(int code) {
  // Only the first fault is kept, so the error names the cause rather than a later consequence.
  if (error_.empty()) error_ = "cannot write " + path_ + ": " + std::strerror(code);
}

}  // namespace reports
