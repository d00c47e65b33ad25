/*
 * Asks for a day range through the maintenance choice form, with the range fields only and no set
 * name, and returns its days.
 */
#include "storage/screens/audit_range_dialog.h"

#include "storage/screens/maintenance_choice.h"

namespace storage::screens {

bool auditRange(ui::ScreenContext& c, const std::string& title, AuditRange& range) {
  MaintenanceChoice choice;
  if (!maintenanceChoice(c, {title, "auditRange", 15, true, false}, choice)) return false;
  range = {choice.first, choice.last};
  return true;
}

}  // namespace storage::screens
