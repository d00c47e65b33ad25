// A run's private work table (a print's form, a report's definition or its data): made anew
// each time, opened exclusively, filled from a text file. Its name is the caller's to make
// private (user, process); no other station ever opens it, so it is never synced line by line.
#pragma once

#include <string>
#include <vector>

#include "storage/table_access.h"
#include "xbase/dbf_table.h"
#include "xbase/work_area.h"

namespace storage {

class WorkTable {
 public:
  WorkTable(xbase::Runtime& rt, TableAccess& access) : rt_(rt), access_(access) {}
  ~WorkTable() { release(); }
  WorkTable(const WorkTable&) = delete;
  WorkTable& operator=(const WorkTable&) = delete;

  // Makes folder (Windows-style) + name + ".DBF" anew with fields, opens it exclusively under
  // alias in a free work area (an area already open under alias is closed first), retrying as
  // NET_USE does for up to 10 seconds, and appends textFile's lines when one is given, one
  // record a line (an SDF append). The area is current afterwards. False, with nothing open and
  // the file removed, when the name leaves its folder or the table cannot be made or opened.
  bool make(const std::string& folder, const std::string& name, const std::vector<xbase::FieldDef>& fields,
            const std::string& alias, const std::string& textFile = {});
  // The open area after make() succeeded.
  xbase::WorkArea& area() const { return *area_; }
  // Host path of the table file, empty before make().
  const std::string& path() const { return path_; }
  // Closes the area (if it still holds this table) and removes the file.
  void release();

 private:
  xbase::Runtime& rt_;
  TableAccess& access_;
  std::string path_;
  xbase::WorkArea* area_ = nullptr;
};

}  // namespace storage
