// A server's yard for the transfer tests: the merchant table and every table a request reads,
// in a temporary folder, with records put in as frames carry them.
#pragma once

#include <string>

#include "platform/host_path.h"
#include "storage/catalogue.h"
#include "support/yard_fixture.h"
#include "transfer/frame_layout.h"
#include "transfer/table_record.h"
#include "xbase/codepage.h"

namespace transfer::test {

struct ServerYard : testsupport::YardFixture {
  ServerYard() {
    station.declareDefaults({"CUSERSER"});
    create("COMPANY");
    for (int kind = kFirstKind; kind <= kLastKind; ++kind) create(frameLayout(kind)->table);
  }
  std::string fileOf(const std::string& table) { return dir.file(platform::asciiLower(table) + ".dbf"); }
  void create(const std::string& table) { xbase::DbfTable::create(fileOf(table), storage::findTable(table)->fields); }
  // A merchant with its transfer password as stored (a hash, a plain value of an old table, blanks).
  void merchant(const char* code, const std::string& password) {
    xbase::WorkArea& a = appended("COMPANY");
    a.put("CODE", xbase::Value::text(code));
    a.put("PASSWORD", xbase::Value::text(password));
    a.close();
  }
  void add(const FrameRecord& record, bool deleted = false) {
    xbase::WorkArea& a = appended(frameLayout(record.kind)->table);
    putFrameFields(record, a);
    if (deleted) a.setDeleted(true);
    a.close();
  }
  xbase::WorkArea& appended(const std::string& table) {
    xbase::WorkArea& a = ws.area(200);
    a.use(fileOf(table), xbase::OpenMode::Exclusive);
    a.append();
    return a;
  }
};

}  // namespace transfer::test
