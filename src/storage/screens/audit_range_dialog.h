// The range of days that the audit list's export, purge and print ask for: a start and an end
// date, both today at first and neither left empty, OK and Cancel.
#pragma once

#include <string>

#include "storage/audit_list.h"
#include "ui/screen_context.h"

namespace storage::screens {

// title: the action's caption (code page 874). True with the range when OK was pressed.
bool auditRange(ui::ScreenContext& c, const std::string& title, AuditRange& range);

}  // namespace storage::screens
