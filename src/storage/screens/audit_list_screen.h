// AUDITLIST: the audit list from the main menu. The audit table open shared at its oldest entry
// in a browse, with buttons for the first and last entry, print (the range's pages in a preview),
// export (a range to a text file in the backup folder), purge (a range), close, and a search from
// the current entry. Below permission level 6 export and purge are disabled. The audit table is
// closed when the list closes.
#pragma once

#include "ui/screen_context.h"

namespace storage::screens {

// level: the digit of the user's permission for the audit list.
void AUDITLIST(ui::ScreenContext& c, int level);

}  // namespace storage::screens
