/*
 * Widens a character field by copying every record into a new table, the path plus ".widen", built
 * with the wider definition, then renaming it over the original. widenOpenField closes a work area
 * around that and restores its alias, indexes, order and current record, on failure as well.
 */
#include "storage/field_widening.h"

#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/file.h"

#include "xbase/dbf_table.h"
#include "xbase/error.h"

namespace storage {

bool widenCharacterField(const std::string& tablePath, const std::string& field, int width) {
  xbase::DbfTable old;
  // Only a Refused open is turned into kErrShared; widenOpenField maps that code to false.
  if (old.open(tablePath, xbase::OpenMode::Exclusive) == xbase::OpenResult::Refused)
    xbase::throwEngineError(xbase::kErrShared, "widen", "the table is in use by another program", tablePath);
  const int index = old.fieldIndex(field);
  if (index < 0) xbase::throwEngineError(xbase::kErrNoVar, "widen", "no field " + field, tablePath);
  const xbase::Field& f = old.fields()[static_cast<size_t>(index)];
  if (f.type != 'C') xbase::throwEngineError(xbase::kErrDataType, "widen", field + " is not a character field", tablePath);
  // An equal or greater width changes nothing, so a field is never narrowed.
  if (f.len >= width) return false;
  std::vector<xbase::FieldDef> defs;
  for (const auto& each : old.fields())
    defs.push_back({each.name, each.type, &each == &f ? width : static_cast<int>(each.len), each.dec});
  const std::string tmp = tablePath + ".widen";
  xbase::DbfTable::create(tmp, defs);
  try {
    xbase::DbfTable fresh;
    fresh.open(tmp, xbase::OpenMode::Exclusive);
    std::string records;
    const uint32_t count = old.recCount();
    for (uint32_t r = 1; r <= count; ++r) {
      old.goTo(r);
      // Raw record: the deletion byte, then each field's bytes. Character fields are blank-padded
      // to their new length, so only the widened one grows, and the order keeps record numbers.
      std::string rec(1, old.deleted() ? '*' : ' ');
      for (size_t i = 0; i < old.fields().size(); ++i) {
        std::string value(old.raw(static_cast<int>(i)));
        value.resize(defs[i].type == 'C' ? static_cast<size_t>(defs[i].len) : value.size(), ' ');
        rec += value;
      }
      records += rec;
    }
    // All records go in one append and are committed durably before the old table is closed.
    fresh.appendRecords(records);
    fresh.commit(xbase::Durability::Durable);
  } catch (const std::system_error& e) {
    std::remove(tmp.c_str());
    throw xbase::Error(xbase::foreignError(e, "widen", false));
  } catch (...) {
    std::remove(tmp.c_str());
    throw;
  }
  // The old table is closed before the rename replaces its file.
  old.close();
  int code = 0;
  if (!platform::renameFile(tmp, tablePath, code)) {
    std::remove(tmp.c_str());
    xbase::throwFileError(xbase::kErrWrite, 1011, tablePath, "widen", std::string("cannot replace the table: ") + std::strerror(code), code);
  }
  return true;
}

bool widenOpenField(xbase::WorkArea& area, const std::string& field, int width) {
  const std::string table = area.table().path();
  const std::string alias = area.alias();
  // Order and record are saved before close, since the area loses them.
  const int order = area.order();
  const uint32_t recno = area.recNo();
  std::vector<std::string> indexes;
  for (int i = 1; i <= area.orderCount(); ++i) indexes.push_back(area.index(i).path());
  area.close();
  auto reopen = [&] {
    area.use(table, xbase::OpenMode::Shared, alias);
    for (const std::string& ix : indexes) area.openIndex(ix);
    area.setOrder(order);
    area.goTo(recno);
  };
  try {
    widenCharacterField(table, field, width);
  } catch (const xbase::Error& e) {
    // The area is reopened before the error is judged, so it is open again on both paths.
    reopen();
    if (e.info().genCode == xbase::kErrShared) return false;
    throw;
  }
  reopen();
  return true;
}

}  // namespace storage
