#include "xbase/text_transfer.h"

#include <cstring>
#include <system_error>

#include "platform/file.h"
#include "xbase/error.h"
#include "xbase/number_text.h"

namespace xbase {

uint32_t appendFromSdf(WorkArea& area, const std::string& textPath) {
  std::string data;
  int error = 0;
  if (!platform::readWholeFile(textPath, data, error))
    throwFileError(kErrOpen, 1001, textPath, "append from", std::strerror(error), error);
  if (!data.empty() && data.back() == 0x1A) data.pop_back();
  DbfTable& table = area.table();
  uint32_t count = 0;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t end = data.find('\n', pos);
    size_t next = end == std::string::npos ? data.size() : end + 1;
    if (end == std::string::npos) end = data.size();
    std::string_view line(data.data() + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = next;
    if (!area.append())
      throwFileError(kErrAppendLock, 1040, table.path(), "append from", "append refused by another station");
    size_t col = 0;
    for (size_t f = 0; f < table.fields().size(); ++f) {
      const Field& field = table.fields()[f];
      std::string_view piece = col < line.size() ? line.substr(col, field.len) : std::string_view();
      col += field.len;
      switch (field.type) {
        case 'N': area.put(static_cast<int>(f), Value::number(parseNumber(piece), field.len, field.dec)); break;
        case 'D': area.put(static_cast<int>(f), Value::date(julianFromDtos(piece))); break;
        case 'L': area.put(static_cast<int>(f), Value::logical(!piece.empty() && (piece[0] == 'T' || piece[0] == 't' || piece[0] == 'Y' || piece[0] == 'y'))); break;
        default: area.put(static_cast<int>(f), Value::text(std::string(piece))); break;
      }
    }
    ++count;
  }
  area.commit(Durability::Deferred);
  area.unlock();
  return count;
}

namespace {

// Text written through platform::File a block at a time; finish() writes what is left. A write
// that fails throws Error for the file.
class BlockWriter {
 public:
  explicit BlockWriter(platform::File& file) : file_(file) {}
  void add(const std::string& text) {
    pending_ += text;
    if (pending_.size() >= kBlock) finish();
  }
  void finish() {
    try {
      file_.writeAt(offset_, pending_.data(), pending_.size());
    } catch (const std::system_error& e) {
      const int code = e.code().value();
      throwFileError(kErrWrite, 1011, file_.path(), "copy to", std::strerror(code), code);
    }
    offset_ += pending_.size();
    pending_.clear();
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  platform::File& file_;
  uint64_t offset_ = 0;
  std::string pending_;
};

}  // namespace

uint32_t copyToDelimited(WorkArea& area, const std::string& textPath) {
  platform::File file;
  if (!file.create(textPath))
    throwFileError(kErrCreate, 1004, textPath, "copy to", std::strerror(file.errorCode()), file.errorCode());
  BlockWriter out(file);
  DbfTable& table = area.table();
  uint32_t count = 0;
  area.flushRecord();
  const uint32_t saved = table.recNo();
  const uint32_t total = table.recCount();
  std::string line;
  try {
    for (uint32_t r = 1; r <= total; ++r) {
      table.goTo(r);
      line.clear();
      for (size_t f = 0; f < table.fields().size(); ++f) {
        const Field& field = table.fields()[f];
        std::string_view raw = table.raw(static_cast<int>(f));
        if (f) line += ',';
        switch (field.type) {
          case 'C': {
            size_t n = raw.find_last_not_of(' ');
            line += '"';
            line.append(raw.substr(0, n == std::string_view::npos ? 0 : n + 1));
            line += '"';
            break;
          }
          case 'N': {
            size_t a = raw.find_first_not_of(' ');
            line.append(a == std::string_view::npos ? "0" : std::string(raw.substr(a)));
            break;
          }
          case 'D': {
            std::string d = dtos(julianFromDtos(raw));
            line += d == "        " ? std::string() : d;
            break;
          }
          case 'L':
            line += (raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y') ? 'T' : 'F';
            break;
        }
      }
      line += "\r\n";
      out.add(line);
      ++count;
    }
    out.add("\x1a");
    out.finish();
  } catch (const Error&) {
    table.goTo(saved);
    throw;
  }
  table.goTo(saved);
  return count;
}

}  // namespace xbase
