/*
 * Makes a private table, opens it exclusively through NET_USE and fills it from a text file when
 * one is given. release() undoes both; it runs first in make() and again in the destructor, so
 * each object holds at most one table.
 */
#include "storage/work_table.h"

#include <filesystem>

#include "xbase/text_transfer.h"

namespace storage {

bool WorkTable::make(const std::string& folder, const std::string& name, const std::vector<xbase::FieldDef>& fields,
                     const std::string& alias, const std::string& textFile) {
  release();
  const std::string file = access_.hostFile(folder, name, ".DBF");
  if (file.empty()) return false;
  xbase::Workspace& ws = rt_.workspace();
  bool opened = false;
  try {
    if (xbase::WorkArea* old = ws.find(alias)) old->close();
    xbase::DbfTable::create(file, fields);
    path_ = file;
    ws.select(ws.freeArea());
    // NET_USE takes the path without ".DBF". path_ is already set at this point, so a failed open
    // still lets release() remove the new file.
    opened = access_.NET_USE(file.substr(0, file.size() - 4), true, 10, alias);
  } catch (const std::exception&) {
    opened = false;
  }
  if (!opened) {
    release();
    return false;
  }
  area_ = &ws.current();
  if (!textFile.empty()) xbase::appendFromSdf(*area_, textFile);
  return true;
}

void WorkTable::release() {
  // The area is closed only while it still holds this table, because its alias may serve another
  // table by then.
  if (area_ && area_->isOpen() && area_->table().path() == path_) area_->close();
  area_ = nullptr;
  if (!path_.empty()) {
    std::error_code ignored;  // a table left behind is replaced by the next make() of its name
    std::filesystem::remove(path_, ignored);
    path_.clear();
  }
}

}  // namespace storage
