// A workstation with the configuration globals of a small installation in a temporary folder,
// the scripted operator, and the table-access routines: the common ground of the tests of the
// routines that the screens use.
#pragma once

#include "app/workstation.h"
#include "platform/clock.h"
#include "storage/table_access.h"
#include "support/scripted_operator.h"
#include "support/test_support.h"
#include "xbase/runtime.h"

namespace testsupport {

struct YardFixture {
  static platform::PathMap folderOf(const TempDir& d) {
    platform::PathMap p;
    p.workDir = d.path();
    return p;
  }
  YardFixture() { station.declareDefaults({"CDRV1", "CDRV2", "CUSER", "CTRUSTEE"}); }
  TempDir dir;
  platform::FakeClock clock{{2024, 3, 1, 9, 0, 0}};
  platform::PathMap paths = folderOf(dir);
  ScriptedOperator ui;
  RecordingSound sound;
  app::Workstation station{clock, ui, sound, paths};
  xbase::Workspace& ws = station.ws;
  xbase::Runtime& rt = station.rt;
  storage::TableAccess& access = station.access();
};

}  // namespace testsupport
