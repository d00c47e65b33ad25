/*
 * Builds a fixed list of tables from the catalogue and rebuilds them one by one. FGINDEX2 walks
 * the list and calls FINDEX for each table. FINDEX opens a selected table exclusively in a free
 * work area through TableAccess. rebuild counts the marked records and hands the table and its
 * index definitions to replaceTable, which packs only when some are marked. Every table is closed
 * before and after each table's turn.
 */
#include "storage/index_rebuild.h"

#include "common/globals.h"
#include "common/thai_text.h"
#include "platform/file.h"
#include "storage/table_replacement.h"
#include "xbase/error.h"

namespace storage {

using common::thai;

namespace {

std::vector<RebuildTable> listTables() {
  // The Code group is tested first, so code tables are group 4 whatever their names; anything
  // neither WDATA nor MONEY falls into group 3.
  auto group = [](const TableDef& t) {
    if (t.group == TableGroup::Code) return 4;
    if (t.name.starts_with("WDATA")) return 1;
    if (t.name.starts_with("MONEY")) return 2;
    return 3;
  };
  // The catalogue's order within a group, except group 3: stock, audit trail, day records.
  const char* order[] = {"WDATA1", "WDATA2", "WDATA3", "WDATA4", "WDATA5", "WDATA6", "MONEY1", "MONEY2",
                         "STOCK", "AUDIT", "STATUS", "FARMER", "COMPANY", "PRODUCT", "EMPLOYEE", "REPLIST"};
  std::vector<RebuildTable> list;
  for (const char* name : order) {
    const TableDef* t = findTable(name);
    // Each entry copies the catalogue's folder global, name and index definitions.
    list.push_back({group(*t), t->folderGlobal, t->name, t->indexes});
  }
  return list;
}

}  // namespace

const std::vector<RebuildTable>& rebuildTables() {
  // Built once, on the first call.
  static const std::vector<RebuildTable> tables = listTables();
  return tables;
}

std::vector<RebuildResult> IndexRebuild::FGINDEX2(const RebuildGroups& groups) {
  std::vector<RebuildResult> results;
  bool cancelled = false;
  long done = 0;
  const auto& tables = rebuildTables();
  for (const RebuildTable& t : tables) {
    // Groups 1 to 4 map to indexes 0 to 3; at() throws for any other group.
    const bool selected = groups.at(static_cast<size_t>(t.group - 1));
    // After a Cancel, selected tables are marked Cancelled without opening them and without
    // advancing the progress, while unselected ones still pass through FINDEX as NotSelected.
    if (cancelled && selected) {
      results.push_back({t.name, RebuildResult::State::Cancelled, 0, 0, {}});
      continue;
    }
    results.push_back(FINDEX(selected, t));
    ui_.progress(++done, static_cast<long>(tables.size()));
    // The table under way is finished first; none starts after a Cancel.
    cancelled = selected && ui_.cancelRequested();
  }
  return results;
}

RebuildResult IndexRebuild::FINDEX(bool selected, const RebuildTable& table) {
  // Runs for unselected tables too, so nothing stays open between tables.
  rt_.workspace().closeAll();
  if (!selected) return {table.name, RebuildResult::State::NotSelected, 0, 0, {}};
  if (status_) status_(thai("แฟ้ม ") + table.name);
  const std::string title = thai("ส่วนบำรุงรักษาแฟ้มข้อมูล");
  const std::string folder = common::globalText(rt_, table.folderGlobal);
  const std::string path = access_.hostFile(folder, table.name, ".DBF");
  RebuildResult result{table.name, RebuildResult::State::Done, 0, 0, {}};
  if (!platform::isFile(path)) {
    ui_.message(thai("ไม่พบแฟ้ม") + table.name, title);
    result.state = RebuildResult::State::Missing;
  } else {
    bool opened = false;
    try {
      rt_.workspace().select(rt_.workspace().freeArea());
      opened = access_.NET_USE(folder + table.name, true, kOpenSeconds, "REBUILD");
      if (!opened) {
        ui_.message(table.name + thai("ถูกใช้งานอยู่"), title);
        result.state = RebuildResult::State::InUse;
      } else {
        result = rebuild(table);
      }
    } catch (const xbase::Error& e) {
      result.state = RebuildResult::State::Failed;
      result.fault = e.what();
    }
    // A Failed result, whether from an exception or from rebuild, is shown to the operator exactly
    // once, here.
    if (result.state == RebuildResult::State::Failed) ui_.message(result.fault, title);
    rt_.workspace().closeAll();
  }
  // The tone sounds for every selected table, including missing, in-use and failed ones.
  sound_.tone(kToneHertz, kToneMs);
  return result;
}

RebuildResult IndexRebuild::rebuild(const RebuildTable& table) {
  RebuildResult result{table.name, RebuildResult::State::Done, 0, 0, {}};
  xbase::WorkArea& area = rt_.workspace().current();
  xbase::DbfTable& held = area.table();
  const uint32_t count = held.recCount();
  // A separate pass only counts the marked records; that count decides whether the table file is
  // rewritten.
  for (uint32_t r = 1; r <= count; ++r) {
    held.goTo(r);
    result.removed += held.deleted() ? 1 : 0;
  }
  const std::string folder = common::globalText(rt_, table.folderGlobal);
  std::vector<ReplacedIndex> indexes;
  for (const IndexDef& ix : table.indexes) indexes.push_back({access_.hostFile(folder, ix.name, ".NTX"), ix.expression});
  // Without marked records the table keeps its file; only the indexes are new.
  RecordSource pack;
  if (result.removed)
    pack = [](xbase::DbfTable& old, const RecordSink& write) {
      const uint32_t n = old.recCount();
      for (uint32_t r = 1; r <= n; ++r) {
        old.goTo(r);
        if (!old.deleted()) write(std::string_view(old.recordData(), old.recordLength()));
      }
    };
  const Replacement done = replaceTable(area, pack, indexes);
  result.records = done.records;
  if (!done.done) {
    result.state = RebuildResult::State::Failed;
    result.fault = done.fault;
    // When the table file was not rewritten, no record was removed; after a rewrite whose indexes
    // failed, the count stands.
    if (!done.rewritten) result.removed = 0;
  }
  return result;
}

}  // namespace storage
