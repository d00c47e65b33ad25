/*
 * Checks a table's records and its index files. recordFaults reads every record's raw bytes for a
 * bad deletion flag and for numeric or date fields holding what their type cannot. indexFaults has
 * the index verify itself against keys it rebuilds for each record by calling the key function and
 * padding the result to the index's key size. verifyTable combines both into a TableVerdict,
 * compiling each index file's own expression for the area; orderFaults checks an order already
 * open in the area.
 */
#include "storage/table_check.h"

#include <cstring>

#include "xbase/date.h"
#include "xbase/workspace.h"

namespace storage {

std::vector<RecordFault> recordFaults(xbase::DbfTable& table, size_t most) {
  std::vector<RecordFault> faults;
  const uint32_t count = table.recCount();
  // The scan stops once most faults are collected, even part way through a record.
  for (uint32_t r = 1; r <= count && faults.size() < most; ++r) {
    table.goTo(r);
    // Byte 0 of each record is its deletion flag: a blank for live, "*" for deleted.
    const char flag = table.recordData()[0];
    if (flag != ' ' && flag != '*') faults.push_back({r, "", std::string(1, flag)});
    for (size_t i = 0; i < table.fields().size() && faults.size() < most; ++i) {
      const auto& f = table.fields()[i];
      const std::string_view v = table.raw(static_cast<int>(i));
      bool bad = false;
      if (f.type == 'N') {
        // Any character other than blank, minus, point, star or digit marks the field bad; an
        // all-blank field passes.
        for (char c : v) bad |= !(c == ' ' || c == '-' || c == '.' || c == '*' || (c >= '0' && c <= '9'));
      } else if (f.type == 'D') {
        // Eight blanks is an empty date and passes; anything else must parse as a date.
        bad = v != "        " && xbase::julianFromDtos(v) == xbase::kEmptyDate;
      }
      if (bad) faults.push_back({r, f.name, std::string(v)});
    }
  }
  return faults;
}

std::string describe(const RecordFault& f) {
  if (f.field.empty()) return "record " + std::to_string(f.record) + " has an invalid deletion flag";
  return "record " + std::to_string(f.record) + " field " + f.field + " holds \"" + f.value + "\"";
}

std::vector<std::string> indexFaults(xbase::NtxIndex& index, xbase::WorkArea& area, const xbase::KeyFunction& key) {
  const size_t size = index.keySize();
  std::string buffer;
  return index.verify(area.recCount(), [&](uint32_t recno, char* out) {
    area.goTo(recno);
    buffer.clear();
    key(area, buffer);
    // The key is padded with blanks or cut to the index's key size, so it compares byte for byte
    // with the stored key.
    buffer.resize(size, ' ');
    std::memcpy(out, buffer.data(), size);
  });
}

bool TableVerdict::sound() const { return faultCount() == 0; }

size_t TableVerdict::faultCount() const {
  size_t n = recordFaults.size();
  for (const Index& i : indexes) n += i.faults.size();
  return n;
}

TableVerdict verifyTable(xbase::WorkArea& area, const std::vector<std::string>& indexPaths) {
  TableVerdict verdict;
  verdict.records = area.recCount();
  verdict.recordFaults = recordFaults(area.table());
  for (const std::string& path : indexPaths) {
    xbase::NtxIndex index;
    index.open(path, true, true);
    TableVerdict::Index checked{path, index.expression(), {}};
    // Each file is checked against the key expression it holds itself, compiled for this area, not
    // against the area's own orders.
    checked.faults = indexFaults(index, area, area.workspace().compileKey(index.expression(), area));
    verdict.indexes.push_back(std::move(checked));
  }
  return verdict;
}

std::vector<std::string> orderFaults(xbase::WorkArea& area, int order) {
  // The expected key is the area's current key for that order at each record visited.
  return indexFaults(area.index(order), area, [order](xbase::WorkArea& a, std::string& out) { out = a.currentKey(order); });
}

}  // namespace storage
