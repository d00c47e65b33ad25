// COMSTATUS: the merchants' day records by day and merchant with their opening quantity and
// money, where an authorised user adds a record or sets its opening balances by hand
// (COMSTATEDIT), and marks one. What a permission digit allows: 3 add, 4 also edit, 5 and 6
// also mark.
#pragma once

#include "storage/closing_lock.h"
#include "ui/screen_context.h"

namespace accounts::screens {

// Opens the screen and returns when it is closed (every table closed then). Its saves wait while
// a period closing runs when the closing lock is given.
void COMSTATUS(ui::ScreenContext& c, int digit, storage::ClosingLock* closing = nullptr);

}  // namespace accounts::screens
