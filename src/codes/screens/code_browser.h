// The code table browser POPCODE: in maintenance mode (1) it lists one code table for adding,
// editing and deletion-marking its records; in lookup mode (2) it is the validation of a code
// entry field of another screen, accepting a code typed in full at once and otherwise opening
// as a picker. One browser is open at a time in a program.
#pragma once

#include <functional>
#include <string>

#include "ui/screen_context.h"

namespace codes::screens {

struct LookupTarget {
  std::string variable;           // the memory variable that backs the calling field
  std::string returnAlias;        // the work area made current before returning
  std::function<void()> redisplay;  // shows the variable again in the calling field
};

// Maintenance: POPCODE(c, 1, table) closes every table when it ends. Lookup: true when a code
// was accepted (the variable holds the table's CODE and the code table's current record is that
// record); false when the picker was closed (the variable holds value again), when the table
// could not be opened (the caller's tables stay open) or when table is not 1..5.
bool POPCODE(ui::ScreenContext& c, int mode, int table, const std::string& value = {},
             const LookupTarget& target = {});

}  // namespace codes::screens
