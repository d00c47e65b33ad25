// The tables a report reads, opened as the report's class and form say. A data table is opened
// shared; it is ordered by the table's own index file when it has one (form "1", COD) and
// otherwise, and always for TRN, by a private index CDRV4 + "T_" + user built anew for the run
// from the definition's INDEX: a report never builds or replaces a table's shared index, so
// other stations' lookups and weighing screens go on meanwhile (a weighing saved during the run
// may be missing from it). Every failure has been told to the operator by OPEN.
#pragma once

#include <string>

#include "reports/report_code.h"
#include "reports/report_definition.h"
#include "storage/table_access.h"

namespace reports {

class DataSource {
 public:
  DataSource(xbase::Runtime& rt, storage::TableAccess& access) : rt_(rt), access_(access) {}

  // Opens the data table CDRN of folder CDRV under alias, ordered by the definition's INDEX.
  bool openData(const ReportDefinition& def, const std::string& alias, bool privateOrder);
  // Opens the code table ("COMPANY", "PRODUCT", "FARMER") of CDRV1 shared, ordered by code.
  bool openCodeTable(const char* table);
  // detail related to the open code tables: the merchant by COMPANY, the product by PRODUCT
  // (unless form "2"), the farmer by FARMER (forms "3" and "4").
  void relate(const std::string& form);
  // The private index file's host path (removed when the run ends).
  std::string privateIndex() const;

 private:
  std::string user() const;

  xbase::Runtime& rt_;
  storage::TableAccess& access_;
};

}  // namespace reports
