// A yard ready for the transaction saves: the globals of the booking (the configuration's
// defaults, amounts rounded strictly, closed up to 01/01/2024, user ADMIN), the running numbers at
// 000010, the merchant M01 (no credit limit) and M02, the day records and the audit trail open,
// and the saves' contexts. The test opens its transaction table as WDATA with table().
#pragma once

#include "common/program_functions.h"
#include "storage/catalogue.h"
#include "support/yard_fixture.h"
#include "weighing/ticket_save.h"
#include "xbase/codepage.h"

namespace testsupport {

struct TransactionFixture : YardFixture {
  TransactionFixture() {
    common::registerProgramFunctions(rt, services);
    station.declareDefaults(app::kBookingGlobals);
    // Amounts rounded strictly; everything closed up to the new year.
    rt.vars().assign("CDECCOR", xbase::Value::text("N"));
    rt.vars().assign("CLASTAC", xbase::Value::date(xbase::julianFromYmd(2024, 1, 1)));
    rt.vars().assign("CUSER", xbase::Value::text("ADMIN"));
    booking.writeActive = [this](xbase::JulianDay d) { activeWritten.push_back(d); };
    xbase::DbfTable::create(dir.file("consec.dbf"), storage::findTable("CONSEC")->fields);
    {
      xbase::WorkArea& a = ws.area(200);
      a.use(dir.file("consec.dbf"), xbase::OpenMode::Exclusive);
      for (int i = 1; i <= 9; ++i) {
        a.append();
        a.put("CODE", xbase::Value::text("000010"));
      }
      a.close();
    }
    table("COMPANY", "CODE");
    for (const char* code : {"M01", "M02"}) {
      EXPECT_TRUE(access.ADD_REC(0));
      ws.current().put("CODE", xbase::Value::text(code));
      ws.current().put("CREDIT", xbase::Value::number(-1));
      access.commitAll();
      ws.unlockAll();
    }
    table("STATUS", "DTOS(DATE)+CODE");
    table("AUDIT", "DTOS(DATE)+TIME");
  }
  void table(const char* name, const char* key, const char* alias = "") {
    const std::string lower = platform::asciiLower(name);
    xbase::DbfTable::create(dir.file(lower + ".dbf"), storage::findTable(name)->fields);
    EXPECT_TRUE(access.OPEN(".\\", name, key, false, name, name, alias));
  }
  // A field of the day record of a merchant; -1 when there is no such record.
  double status(const char* code, int y, int m, int d, const char* field) {
    xbase::WorkArea& s = *ws.find("STATUS");
    std::string key = xbase::dtos(xbase::julianFromYmd(y, m, d)) + code;
    key.resize(18, ' ');
    return s.seek(key) ? s.get(field).asNumber() : -1;
  }
  // The next number of counter n as stored, read by another station.
  std::string counter(int n = 1) {
    xbase::Workspace other;
    xbase::WorkArea& a = other.area(1);
    a.use(dir.file("consec.dbf"), xbase::OpenMode::Shared);
    a.goTo(static_cast<uint32_t>(n));
    return a.get("CODE").asText();
  }
  std::string said() { return ui.said.empty() ? std::string() : xbase::cp874ToUtf8(ui.said.back().text); }

  common::ProgramServices& services = station.services();
  storage::RunningNumbers& numbers = station.numbers();
  std::vector<xbase::JulianDay> activeWritten;
  accounts::BookingContext& booking = station.booking();
  weighing::SaveContext context{rt, access, ui, numbers, booking};
};

}  // namespace testsupport
