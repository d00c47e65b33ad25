/*
 * Opens the tables a report reads through TableAccess and ties DETAIL to the open code tables.
 * openData chooses between the table's own index file and a per-user index under CDRV4.
 * privateIndex gives the host path of that per-user index, so a caller can remove it after the
 * run. relate links only code tables that are already open, so it belongs after the openCodeTable
 * calls.
 */
#include "reports/data_source.h"

#include <algorithm>
#include <filesystem>

#include "common/globals.h"
#include "common/thai_text.h"
#include "common/trim.h"
#include "platform/file.h"
#include "storage/catalogue.h"

namespace reports {

std::string DataSource::user() const {
  std::string user = common::globalText(rt_, "CUSER");
  // CUSER with every blank removed, so "AB C" gives "T_ABC". privateIndex and openData both take
  // the private index's name from here, which keeps the path that is removed the same as the one
  // that is opened.
  user.erase(std::remove(user.begin(), user.end(), ' '), user.end());
  return "T_" + user;
}

std::string DataSource::privateIndex() const {
  return access_.hostFile(common::trimmedRight(common::globalText(rt_, "CDRV4", ".\\")), user(), ".NTX");
}

bool DataSource::openData(const ReportDefinition& def, const std::string& alias, bool privateOrder) {
  const std::string own = access_.hostFile(def.drive, def.files, ".NTX");
  // The table's own index is used only when no private order is asked for and its host path
  // resolves to an existing file. An empty path falls through to the private index.
  if (!privateOrder && !own.empty() && platform::isFile(own))
    return access_.OPEN(def.drive, def.files, def.index, false, def.files, def.files, alias);
  // Built anew: an index left by an earlier run may hold another definition's key.
  if (const std::string index = privateIndex(); !index.empty()) {
    std::error_code ignored;
    std::filesystem::remove(index, ignored);
  }
  return access_.OPEN(def.drive, def.files, def.index, false, def.files, user(), alias,
                      common::trimmedRight(common::globalText(rt_, "CDRV4", ".\\")));
}

bool DataSource::openCodeTable(const char* table) {
  const storage::TableDef* t = storage::findTable(table);
  const std::string cdrv1 = common::trimmedRight(common::globalText(rt_, "CDRV1", ".\\"));
  return access_.OPEN(cdrv1, t->name, "CODE", false, common::thai(t->displayName), t->indexes.front().name);
}

void DataSource::relate(const std::string& form) {
  xbase::Workspace& ws = rt_.workspace();
  xbase::WorkArea* detail = ws.find("DETAIL");
  if (!detail) return;
  detail->clearRelations();
  const char f = form.empty() ? ' ' : form[0];
  auto relateBy = [&](const char* child, const char* field) {
    if (xbase::WorkArea* c = ws.find(child))
      detail->setRelation(c->number(), ws.compileKey(field, *detail), field);
  };
  relateBy("COMPANY", "COMPANY");
  if (f != '2') relateBy("PRODUCT", "PRODUCT");
  if (f == '3' || f == '4') relateBy("FARMER", "FARMER");
}

}  // namespace reports
