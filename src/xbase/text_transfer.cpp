#include "xbase/text_transfer.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "xbase/error.h"
#include "xbase/number_text.h"

namespace xbase {

uint32_t appendFromSdf(WorkArea& area, const std::string& textPath) {
  std::ifstream in(textPath, std::ios::binary);
  if (!in) throwFileError(kErrOpen, 1001, textPath, "append from", std::strerror(errno), errno);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

uint32_t copyToDelimited(WorkArea& area, const std::string& textPath) {
  std::ofstream out(textPath, std::ios::binary | std::ios::trunc);
  if (!out) throwFileError(kErrCreate, 1004, textPath, "copy to", std::strerror(errno), errno);
  DbfTable& table = area.table();
  uint32_t count = 0;
  area.flushRecord();
  const uint32_t saved = table.recNo();
  const uint32_t total = table.recCount();
  std::string line;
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
    out << line;
    ++count;
  }
  out.put(0x1A);
  table.goTo(saved);
  if (!out) throwFileError(kErrWrite, 1011, textPath, "copy to", "write failed");
  return count;
}

}  // namespace xbase
