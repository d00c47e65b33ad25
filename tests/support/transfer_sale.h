// The second weighing of a transfer sale (WDATA3) waiting for it: M02 buys from M03, 20,000 kg
// in at 08:00, 10,000 kg out at 10:00, 5,000 baht per 1,000 kg, so each merchant carries 50,000.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/station.h"
#include "weighing/ticket_save.h"

namespace testsupport {

// Appends a record with the fields given to the table of the folder.
inline void appendRecord(const TempDir& dir, const char* table,
                         const std::vector<std::pair<const char*, xbase::Value>>& fields) {
  xbase::Workspace ws;
  xbase::WorkArea& a = ws.area(1);
  a.use(dir.file(platform::asciiLower(table) + ".dbf"), xbase::OpenMode::Exclusive);
  a.append();
  for (const auto& [name, value] : fields) a.put(name, value);
  a.close();
}

// The buyer M02 and the seller M03 (no credit limits) with their day records of the days given,
// in the folder's COMPANY and STATUS.
inline void addSaleMerchants(const TempDir& dir, const std::vector<xbase::JulianDay>& days) {
  using xbase::Value;
  for (const char* code : {"M02", "M03"}) {
    appendRecord(dir, "COMPANY", {{"CODE", Value::text(code)}, {"CREDIT", Value::number(-1)}, {"LEVELC", Value::text("-")}});
    for (xbase::JulianDay day : days) appendRecord(dir, "STATUS", {{"DATE", Value::date(day)}, {"CODE", Value::text(code)}});
  }
}

// The sale waiting for its second weight, appended to the folder's WDATA3.
inline void addWaitingSale(const TempDir& dir, const std::string& ticket, const std::string& truck,
                           xbase::JulianDay dayIn) {
  using xbase::Value;
  appendRecord(dir, "WDATA3", {{"STAT", Value::text("1")}, {"TICKET", Value::text(ticket)}, {"TRUCK", Value::text(truck)},
                               {"COMPANY", Value::text("M02")}, {"FARMER", Value::text("M03")},
                               {"DAYIN", Value::date(dayIn)}, {"TMIN", Value::text("08:00")}, {"WIN", Value::number(20000)}});
}

// Weighs out the sale at record recno of the station's WDATA (WDATA3 open as WDATA), numbered
// ticket, of truck, weighed in on dayIn and out on dayOut.
inline weighing::SaveResult weighOutSale(Station& st, uint32_t recno, const std::string& ticket,
                                         const std::string& truck, xbase::JulianDay dayIn, xbase::JulianDay dayOut) {
  using xbase::Value;
  for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
           {"CSTEP", Value::number(2)}, {"CTICKET", Value::text(ticket)}, {"CTRUCK", Value::text(truck)},
           {"CCOMPANY", Value::text("M02")}, {"CFARMER", Value::text("M03")}, {"CFMNAME", Value::text("")},
           {"CPRODUCT", Value::text("")}, {"CREMARK1", Value::text("")}, {"CREMARK2", Value::text("")},
           {"CREMARK3", Value::text("")}, {"CDAYIN", Value::date(dayIn)}, {"CTMIN", Value::text("08:00")},
           {"CWIN", Value::number(20000)}, {"CDAYOUT", Value::date(dayOut)}, {"CTMOUT", Value::text("10:00")},
           {"CWOUT", Value::number(10000)}, {"CADJ_W", Value::number(0)}, {"CPRICE", Value::number(5000)},
           {"CADJ_M", Value::number(0)}, {"CMOVE", Value::number(0)}, {"CSCALE", Value::number(30)}})
    st.rt.vars().declarePublic(name) = value;
  return weighing::saveTicket(st.save, 3, 2, recno);
}

}  // namespace testsupport
