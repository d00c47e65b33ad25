// yardscale-tool backup and restore: the backup copies without a window.
//   backup records --config INI --from DD/MM/YYYY --to DD/MM/YYYY --set NAME [--overwrite]
//   backup codes --config INI [--overwrite]
//   restore records --config INI --set NAME
//   restore codes --config INI [--overwrite]
// --overwrite answers Yes to every question whether to write over a backup file or replace a
// code table; without it each takes its default, No, and that table is skipped. The record backup
// waits while a closing or another backup runs (told once on stderr, whose run it is; Ctrl-C gives
// up) and is refused while a closing is recorded as interrupted; Ctrl-C during it stops after the
// table under way. The record restore lowers the installation's recalculation start to the
// earliest day it brings back. Progress and messages on stderr, a line per table on stdout (done
// with its record count, or skipped or failed and why). Exit 0 when every table was done, 1 when
// one was skipped or failed or the run refused, 2 on bad arguments (the message names the one).
#pragma once

#include <string>
#include <vector>

namespace app {

int backupCommand(const std::vector<std::string>& args);
int restoreCommand(const std::vector<std::string>& args);

}  // namespace app
