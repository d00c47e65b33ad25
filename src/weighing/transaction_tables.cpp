/*
 * Opens the tables of one transaction kind for its screen, stopping with false at the first that
 * cannot be opened. Code tables come from CDRV1; the day records, audit trail and transaction
 * table (under the kind's alias) come from CDRV2. A weighing kind then builds any missing order
 * files, opens every order and lets order 2 control. Relations from WDATA to its code tables
 * follow, and the last record is made current.
 */
#include "weighing/transaction_tables.h"

#include "common/globals.h"
#include "common/thai_text.h"
#include "platform/file.h"
#include "storage/transaction_kind.h"

namespace weighing {

bool openTransactionTables(xbase::Runtime& rt, storage::TableAccess& access, int kind) {
  const storage::TransactionKind* k = storage::transactionKind(kind);
  if (!k) return false;
  xbase::Workspace& ws = rt.workspace();
  // Tables of any earlier screen are closed first, so only this kind's tables are open.
  ws.closeAll();
  const std::string cdrv1 = common::globalText(rt, "CDRV1", ".\\"), cdrv2 = common::globalText(rt, "CDRV2", ".\\");
  for (const char* t : k->codeTables)
    if (!access.OPEN(cdrv1, t, "code", false, t, t)) return false;
  if (!access.OPEN(cdrv2, "STATUS", "dtos(date)+code", false, "STATUS", "STATUS")) return false;
  if (!access.OPEN(cdrv2, "Audit", "dtos(date)+time", false, common::thai("บันทึกการแก้ไข"), "Audit")) return false;
  const std::vector<storage::IndexDef>& indexes = k->tableDef().indexes;
  if (!access.OPEN(cdrv2, k->title, indexes[0].expression, false, k->title, indexes[0].name, k->alias)) return false;
  xbase::WorkArea& w = ws.current();
  if (k->weighing) {
    // The other orders, built when missing; the second (date and time weighed in) controls.
    std::vector<std::string> files;
    for (const storage::IndexDef& index : indexes) files.push_back(access.hostFile(cdrv2, index.name, ".NTX"));
    const bool built = rt.guard("OPEN", [&] {
      for (size_t i = 1; i < files.size(); ++i)
        if (!platform::isFile(files[i])) w.createIndex(files[i], indexes[i].expression, {}, true);
      w.clearIndexes();
      for (const auto& file : files) w.openIndex(file);
      w.setOrder(2);
      return true;
    }, false);
    if (!built) return false;
  }
  for (const char* code : {"COMPANY", "FARMER", "PRODUCT"})
    if (k->opens(code))
      if (xbase::WorkArea* child = ws.find(code))
        w.setRelation(child->number(), [code](xbase::WorkArea& a, std::string& out) { out = a.get(code).asText(); },
                      std::string("wdata->") + code);
  ws.select(w.number());
  w.goBottom();
  return true;
}

}  // namespace weighing
