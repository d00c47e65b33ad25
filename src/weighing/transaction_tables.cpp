#include "weighing/transaction_tables.h"

#include "common/globals.h"
#include "common/thai_text.h"
#include "platform/file.h"
#include "weighing/family.h"

namespace weighing {


bool openTransactionTables(xbase::Runtime& rt, storage::TableAccess& access, int kind) {
  const Family* f = family(kind);
  if (!f) return false;
  xbase::Workspace& ws = rt.workspace();
  ws.closeAll();
  const std::string cdrv1 = common::globalText(rt, "CDRV1", ".\\"), cdrv2 = common::globalText(rt, "CDRV2", ".\\");
  std::vector<const char*> codes;
  if (kind == 1) codes = {"FARMER", "COMPANY", "PRODUCT", "EMPLOYEE"};
  else if (kind == 2) codes = {"COMPANY", "EMPLOYEE", "PRODUCT"};
  else if (kind == 6 || kind == 7 || kind == 8) codes = {"COMPANY", "EMPLOYEE"};
  else codes = {"COMPANY", "PRODUCT", "EMPLOYEE"};
  for (const char* t : codes)
    if (!access.OPEN(cdrv1, t, "code", false, t, t)) return false;
  if (!access.OPEN(cdrv2, "STATUS", "dtos(date)+code", false, "STATUS", "STATUS")) return false;
  if (!access.OPEN(cdrv2, "Audit", "dtos(date)+time", false, common::thai("บันทึกการแก้ไข"), "Audit")) return false;
  auto relate = [&ws](xbase::WorkArea& w, const char* alias, const char* field) {
    if (xbase::WorkArea* child = ws.find(alias))
      w.setRelation(child->number(), [field](xbase::WorkArea& a, std::string& out) { out = a.get(field).asText(); },
                    std::string("wdata->") + field);
  };
  if (f->document) {
    if (!access.OPEN(cdrv2, f->table, "dtos(date)+time+Ticket", false, f->table, f->table, "WDATA")) return false;
    xbase::WorkArea& w = ws.current();
    relate(w, "COMPANY", "COMPANY");
    if (f->product) relate(w, "PRODUCT", "PRODUCT");
    ws.select(w.number());
    w.goBottom();
    return true;
  }
  const std::string table = "Wdata" + std::to_string(kind);
  if (!access.OPEN(cdrv2, table, "stat+truck", false, table, table, "WDATA")) return false;
  xbase::WorkArea& w = ws.current();
  const std::string n = std::to_string(kind);
  const std::string files[3] = {access.hostFile(cdrv2, "wdata" + n, ".NTX"), access.hostFile(cdrv2, "wdata" + n + "2", ".NTX"),
                                access.hostFile(cdrv2, "wdata" + n + "3", ".NTX")};
  const char* keys[3] = {"stat+truck", "dtos(wdata->dayin)+wdata->Tmin+wdata->ticket",
                         "wdata->stat+dtos(wdata->dayout)+wdata->Tmout"};
  const bool built = rt.guard("OPEN", [&] {
    for (int i = 1; i < 3; ++i)
      if (!platform::isFile(files[i])) w.createIndex(files[i], keys[i], {}, true);
    w.clearIndexes();
    for (const auto& file : files) w.openIndex(file);
    w.setOrder(2);
    return true;
  }, false);
  if (!built) return false;
  relate(w, "COMPANY", "COMPANY");
  if (kind == 1) relate(w, "FARMER", "FARMER");
  if (f->product) relate(w, "PRODUCT", "PRODUCT");
  ws.select(w.number());
  w.goBottom();
  return true;
}

}  // namespace weighing
