/*
 * Moves records between a work area and plain text files: appendFromSdf reads fixed-width lines
 * into new records, and copyToDelimited writes records as comma-separated lines. Output goes
 * through DelimitedFile, which gathers text into 64 KiB writes to a temporary file beside the
 * target, syncs it and renames it over the target in done(); otherwise its destructor removes the
 * temporary file. copyRecords runs a visiting routine inside withRecordKept and ends the text with
 * a 0x1A byte, which appendFromSdf strips again when reading.
 */
#include "xbase/text_transfer.h"

#include <cstring>
#include <system_error>

#include "platform/file.h"
#include "xbase/error.h"
#include "xbase/number_text.h"
#include "xbase/record_kept.h"

namespace xbase {

uint32_t appendFromSdf(WorkArea& area, const std::string& textPath) {
  std::string data;
  int error = 0;
  if (!platform::readWholeFile(textPath, data, error))
    throwFileError(kErrOpen, 1001, textPath, "append from", std::strerror(error), error);
  // A trailing 0x1A byte, as copyRecords writes, is dropped before lines are split.
  if (!data.empty() && data.back() == 0x1A) data.pop_back();
  DbfTable& table = area.table();
  uint32_t count = 0;
  size_t pos = 0;
  while (pos < data.size()) {
    // Lines end at LF with an optional CR before it; a last line without a newline is read too,
    // and an empty file gives no records.
    size_t end = data.find('\n', pos);
    size_t next = end == std::string::npos ? data.size() : end + 1;
    if (end == std::string::npos) end = data.size();
    std::string_view line(data.data() + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = next;
    // Each line appends its record before any field is set.
    if (!area.append())
      throwFileError(kErrAppendLock, 1040, table.path(), "append from", "append refused by another station");
    size_t col = 0;
    for (size_t f = 0; f < table.fields().size(); ++f) {
      const Field& field = table.fields()[f];
      // Fields take consecutive columns by their lengths; a field starting past the end of a short
      // line gets an empty piece, and one running over the end gets the shorter piece.
      std::string_view piece = col < line.size() ? line.substr(col, field.len) : std::string_view();
      col += field.len;
      switch (field.type) {
        case 'N': area.put(static_cast<int>(f), Value::number(parseNumber(piece), field.len, field.dec)); break;
        case 'D': area.put(static_cast<int>(f), Value::date(julianFromDtos(piece))); break;
        // Logicals are true for a first character T, t, Y or y; anything else, or nothing, is
        // false.
        case 'L': area.put(static_cast<int>(f), Value::logical(!piece.empty() && (piece[0] == 'T' || piece[0] == 't' || piece[0] == 'Y' || piece[0] == 'y'))); break;
        default: area.put(static_cast<int>(f), Value::text(std::string(piece))); break;
      }
    }
    ++count;
  }
  // Commit and unlock happen once, after the last line; an exception in the loop reaches neither.
  area.commit(Durability::Deferred);
  area.unlock();
  return count;
}

namespace {

// The text of a copy, gathered into large writes to a temporary file beside the target; done()
// syncs it and renames it over the target. Any failure throws Error for the target, and a copy
// not done leaves no file behind.
class DelimitedFile {
 public:
  explicit DelimitedFile(std::string path)
      : path_(std::move(path)), temporary_(platform::temporaryNameBeside(path_)) {
    if (!file_.create(temporary_))
      throwFileError(kErrCreate, 1004, path_, "copy to", std::strerror(file_.errorCode()), file_.errorCode());
  }
  // An unfinished copy closes and removes the temporary file, leaving any earlier file at the
  // target as it was.
  ~DelimitedFile() {
    if (renamed_) return;
    file_.close();
    int ignored = 0;
    platform::removeFile(temporary_, ignored);
  }
  DelimitedFile(const DelimitedFile&) = delete;
  DelimitedFile& operator=(const DelimitedFile&) = delete;

  void add(const std::string& text) {
    pending_ += text;
    if (pending_.size() >= kBlock) flush();
  }
  void done() {
    flush();
    // Sync comes before the rename; a failure of either throws a write error naming the target,
    // and the destructor then discards the temporary file.
    try {
      file_.sync();
    } catch (const std::system_error& e) {
      fail(e.code().value());
    }
    file_.close();
    int code = 0;
    if (!platform::renameFile(temporary_, path_, code)) fail(code);
    renamed_ = true;
  }

 private:
  [[noreturn]] void fail(int code) { throwFileError(kErrWrite, 1011, path_, "copy to", std::strerror(code), code); }
  void flush() {
    try {
      file_.writeAt(offset_, pending_.data(), pending_.size());
    } catch (const std::system_error& e) {
      fail(e.code().value());
    }
    // The offset advances only after a successful write, so blocks land back to back.
    offset_ += pending_.size();
    pending_.clear();
  }

  static constexpr size_t kBlock = 64 * 1024;
  std::string path_;
  std::string temporary_;
  platform::File file_;
  uint64_t offset_ = 0;
  std::string pending_;
  bool renamed_ = false;
};

// The current record as one delimited line.
void appendLine(const DbfTable& table, std::string& line) {
  for (size_t f = 0; f < table.fields().size(); ++f) {
    const Field& field = table.fields()[f];
    std::string_view raw = table.raw(static_cast<int>(f));
    // Fields are separated by commas, with none after the last; each line ends in CR LF.
    if (f) line += ',';
    switch (field.type) {
      case 'C': {
        size_t n = raw.find_last_not_of(' ');
        line += '"';
        // Character fields lose trailing spaces and are put in double quotes.
        line.append(raw.substr(0, n == std::string_view::npos ? 0 : n + 1));
        line += '"';
        break;
      }
      case 'N': {
        size_t a = raw.find_first_not_of(' ');
        // Numbers lose leading spaces; an all-blank number is written as 0.
        line.append(a == std::string_view::npos ? "0" : std::string(raw.substr(a)));
        break;
      }
      case 'D': {
        // Dates pass through julianFromDtos and dtos; a result of eight spaces is written as an
        // empty field.
        std::string d = dtos(julianFromDtos(raw));
        line += d == "        " ? std::string() : d;
        break;
      }
      case 'L':
        // Logicals become T or F by the same letters appendFromSdf accepts as true.
        line += (raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y') ? 'T' : 'F';
        break;
    }
  }
  line += "\r\n";
}

// Writes the lines of the records `visit` moves to (it calls the given line writer on each) and
// puts the area's record back, whatever happens.
template <typename Visit>
uint32_t copyRecords(WorkArea& area, const std::string& textPath, Visit visit) {
  return withRecordKept(area, [&] {
    uint32_t count = 0;
    DelimitedFile out(textPath);
    std::string line;
    visit([&] {
      line.clear();
      appendLine(area.table(), line);
      out.add(line);
      ++count;
    });
    // The file ends with one 0x1A byte after the last line.
    out.add("\x1a");
    out.done();
    return count;
  });
}

}  // namespace

uint32_t copyToDelimited(WorkArea& area, const std::string& textPath) {
  return copyRecords(area, textPath, [&](const auto& writeLine) {
    DbfTable& table = area.table();
    const uint32_t total = table.recCount();
    // This form visits record numbers 1..recCount in physical order with goTo, ignoring the
    // controlling order.
    for (uint32_t r = 1; r <= total; ++r) {
      table.goTo(r);
      writeLine();
    }
  });
}

uint32_t copyToDelimited(WorkArea& area, const std::string& textPath, const DelimitedRange& range) {
  return copyRecords(area, textPath, [&](const auto& writeLine) {
    // This form walks in index order from the first key at or after fromKey for as long as
    // within() holds.
    for (area.seek(range.fromKey, true); !area.eof() && range.within(); area.skip()) writeLine();
  });
}

}  // namespace xbase
