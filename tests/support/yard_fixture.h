// A runtime with the configuration globals of a small installation in a temporary folder, the
// scripted operator, and the table-access routines: the common ground of the tests of the
// routines that the screens use.
#pragma once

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
  YardFixture() {
    rt.vars().declarePublic("CDRV1") = xbase::Value::text(".\\");
    rt.vars().declarePublic("CDRV2") = xbase::Value::text(".\\");
    rt.vars().declarePublic("CUSER") = xbase::Value::text("");
    rt.vars().declarePublic("CTRUSTEE") = xbase::Value::text("");
  }
  TempDir dir;
  platform::FakeClock clock{{2024, 3, 1, 9, 0, 0}};
  platform::PathMap paths = folderOf(dir);
  xbase::Workspace ws;
  xbase::Runtime rt{ws, clock};
  ScriptedOperator ui;
  storage::TableAccess access{rt, ui, clock, paths};
};

}  // namespace testsupport
