// The frames that answer a served request, read from the installation's tables one record at a
// time: the weighings of WDATA1 .. WDATA6, then the documents of MONEY1, MONEY2 and STOCK, then
// the day records of STATUS, each table in the order of its date key from the first date of the
// request while the date is not past the last. Records marked as deleted, and those of another
// merchant than the request's, are passed over. A table that cannot be opened or read, and a
// record that does not fit its frame, end the answer with a fault: the client must not take a
// partial answer for a whole one.
#pragma once

#include <string>

#include "storage/catalogue.h"
#include "storage/table_access.h"
#include "transfer/frame_reader.h"
#include "transfer/server_poll.h"
#include "xbase/runtime.h"

namespace transfer {

// The merchant codes a request reaches: one merchant (first == last), or every code from the
// first to the last of the merchant table.
struct MerchantRange {
  std::string first;  // padded to the code's width
  std::string last;
  bool contains(const std::string& code) const;
};

// The index of a table ordered by its date key ("DTOS(DAYIN)+TMIN+TICKET"), by which frames are
// sent and received records found.
const storage::IndexDef& dateIndex(const storage::TableDef& table);

// Opens the table of the kind (1..10) shared from CDRV2 under the alias into the current work
// area, its date index in control, at the first record dated first or later. False when it cannot
// be opened (the open has told the operator).
bool openByDate(storage::TableAccess& access, xbase::Runtime& rt, int kind, const std::string& alias,
                xbase::JulianDay first);

class TableFrames : public FrameSource {
 public:
  TableFrames(storage::TableAccess& access, xbase::Runtime& rt, MerchantRange merchants,
              xbase::JulianDay first, xbase::JulianDay last);
  ~TableFrames() override;
  Next next() override;

 private:
  bool openKind();
  void closeArea();

  storage::TableAccess& access_;
  xbase::Runtime& rt_;
  MerchantRange merchants_;
  xbase::JulianDay first_;
  xbase::JulianDay last_;
  int kind_ = 0;          // the kind whose table is open; 0 before the first
  int area_ = 0;          // its work area; 0 when none is open
  bool ended_ = false;
};

}  // namespace transfer
