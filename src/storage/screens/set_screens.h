// The backup, deletion and restore of the working records and the code tables as the operator
// starts them from the menu: FGBACKUP(1) asks a range of days and a set name, FGDELETE asks
// whether to delete at all and then a range, FGRESTORE(1) asks a set name; FGBACKUP(2) and
// FGRESTORE(2) ask nothing first. Each table of the run then shows in a progress window of its
// own with its text, a meter and a Cancel: a Cancel leaves the table it meets as it was and starts
// no further one. The questions (default No) and messages are the runs' own (record_backup.h,
// record_deletion.h, record_restore.h).
#pragma once

#include <string>

#include "storage/closing_lock.h"
#include "storage/record_restore.h"
#include "ui/screen_context.h"

namespace storage::screens {

struct SetScreenContext {
  ui::ScreenContext& screen;
  ClosingLock& lock;       // the installation's closing lock, which a record backup holds
  std::string host;        // this station, as the lock file names the backup's run
  LowerStart lowerStart;   // the installation's recalculation start, lowered by a record restore
};

// set: 1 the working records, 2 the code tables.
void FGBACKUP(SetScreenContext& c, int set);
void FGDELETE(ui::ScreenContext& c);
void FGRESTORE(SetScreenContext& c, int set);

}  // namespace storage::screens
