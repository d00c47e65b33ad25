// A workstation of the multi-process tests: its own runtime, tables and operator over a shared
// folder, with the globals of a booking yard (the configuration's defaults, amounts rounded
// strictly, closed up to 01/01/2024, user CLERK).
#pragma once

#include "app/workstation.h"
#include "common/program_functions.h"
#include "platform/host_path.h"
#include "storage/catalogue.h"
#include "support/scripted_operator.h"
#include "support/test_support.h"
#include "weighing/ticket_save.h"
#include "xbase/runtime.h"

namespace testsupport {

struct Station {
  static platform::PathMap folderOf(const testsupport::TempDir& dir) {
    platform::PathMap p;
    p.workDir = dir.path();
    return p;
  }
  explicit Station(const testsupport::TempDir& dir) : paths(folderOf(dir)) {
    station.declareDefaults(app::kBookingGlobals);
    // Amounts rounded strictly; everything closed up to the new year.
    rt.vars().assign("CDECCOR", xbase::Value::text("N"));
    rt.vars().assign("CLASTAC", xbase::Value::date(xbase::julianFromYmd(2024, 1, 1)));
    rt.vars().assign("CUSER", xbase::Value::text("CLERK"));
    common::registerProgramFunctions(rt, services);
  }
  // The merchants, the day records, the audit trail and a transaction table as WDATA.
  bool open(const char* table = "WDATA1", const char* key = "STAT+TRUCK") {
    return access.OPEN(".\\", "COMPANY", "CODE", false, "COMPANY", "COMPANY") &&
           access.OPEN(".\\", "STATUS", "DTOS(DATE)+CODE", false, "STATUS", "STATUS") &&
           access.OPEN(".\\", "AUDIT", "DTOS(DATE)+TIME", false, "AUDIT", "AUDIT") &&
           access.OPEN(".\\", table, key, false, table, table, "WDATA");
  }
  platform::SystemClock clock;
  platform::PathMap paths;
  testsupport::ScriptedOperator ui;
  testsupport::RecordingSound sound;
  app::Workstation station{clock, ui, sound, paths};
  xbase::Workspace& ws = station.ws;
  xbase::Runtime& rt = station.rt;
  common::ProgramServices& services = station.services();
  storage::TableAccess& access = station.access();
  storage::RunningNumbers& numbers = station.numbers();
  accounts::BookingContext& booking = station.booking();
  weighing::SaveContext save{rt, access, ui, numbers, booking};
};

// A shared folder with the given tables (empty), the counters of CONSEC all at 000001 and one
// merchant, M01.
inline void prepareSharedYard(const TempDir& dir, const std::vector<const char*>& tables) {
  for (const char* t : tables)
    xbase::DbfTable::create(dir.file(platform::asciiLower(t) + ".dbf"), storage::findTable(t)->fields);
  xbase::Workspace ws;
  xbase::WorkArea& a = ws.area(1);
  a.use(dir.file("consec.dbf"), xbase::OpenMode::Exclusive);
  for (int i = 1; i <= 9; ++i) {
    a.append();
    a.put("CODE", xbase::Value::text("000001"));
  }
  a.close();
  a.use(dir.file("company.dbf"), xbase::OpenMode::Exclusive);
  a.append();
  a.put("CODE", xbase::Value::text("M01"));
}

}  // namespace testsupport
