// The audit list's work on the audit trail, apart from its screen: the table open shared under
// the alias "AUDIT" in index order (date and time, oldest first), the search from the current
// entry, and the export and purge of a range of days. Export and purge change or reveal the
// trail wholesale, so they are refused below permission level 6 whatever a screen offers.
#pragma once

#include <string>

#include "common/operator_interface.h"
#include "storage/table_access.h"
#include "xbase/date.h"

namespace storage {

// Days from and to, both included.
struct AuditRange {
  xbase::JulianDay from = xbase::kEmptyDate;
  xbase::JulianDay to = xbase::kEmptyDate;
};

class AuditList {
 public:
  static constexpr int kChangeLevel = 6;

  enum class Outcome { Done, Refused, Declined, Failed };

  // level: the digit of the user's permission for the audit list.
  AuditList(xbase::Runtime& rt, TableAccess& access, common::OperatorInterface& ui, int level)
      : rt_(rt), access_(access), ui_(ui), level_(level) {}

  // Opens the audit table shared at its first entry (OPEN tells why it cannot).
  bool open();
  // Closes the audit table.
  void close();
  xbase::WorkArea& area();
  // Whether export and purge are allowed.
  bool mayChange() const { return level_ >= kChangeLevel; }

  // AUDITFIND: from the entry after the current one, in index order, the first whose date
  // (dd/mm/yyyy), time, ticket, staff, description, old and new value joined contain the trimmed
  // text, letters compared without case. A miss tells "ไม่พบข้อมูลตามที่ระบุ !" and returns to the
  // entry it started from. An empty text does nothing. True when an entry was found.
  bool AUDITFIND(const std::string& text);

  // AUDITSAVE, the range and file chosen: an existing file is written over only when the operator
  // says Yes (default No); the entries of the range go in index order to the file in the engine's
  // delimited text, through a temporary file (a failure leaves the older file whole). Tells the
  // end or the fault; the current entry stays. Done also when no entry lies in the range.
  Outcome AUDITSAVE(const AuditRange& range, const std::string& path);

  // AUDITDEL, the range chosen: after the operator's confirmation (default No), every table is
  // closed and the audit table opened exclusively; the entries of the range are removed through
  // the table replacement, any other entry kept as it is. The table is then open shared again at
  // its first entry. When another station has it open, OPEN tells so and nothing is removed.
  Outcome AUDITDEL(const AuditRange& range);

 private:
  bool openAudit(bool exclusive);
  Outcome purge(const AuditRange& range);

  xbase::Runtime& rt_;
  TableAccess& access_;
  common::OperatorInterface& ui_;
  int level_;
};

}  // namespace storage
