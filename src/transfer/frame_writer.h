// Writing a record as a data frame: the kind, every field at its columns (texts blank-padded,
// dates dd/mm/yyyy, numbers right-aligned with the column's decimals), STAFF at its field's
// width, then the checksum; the sender appends CR LF.
//
// A number that needs more columns than it has is written with fewer decimals when that loses
// nothing (10,000,000.00 in ten columns as "  10000000", 12,345,678.90 as "12345678.9"); one that
// still does not fit is refused with a fault naming the record: asterisks would be read as zero
// by the other side.
#pragma once

#include <string>

#include "transfer/frame_record.h"

namespace transfer {

struct WrittenFrame {
  std::string line;   // the frame without CR LF; empty on a fault
  std::string fault;  // code page 874, naming the record and the field; empty when written
  bool ok() const { return fault.empty(); }
};

WrittenFrame writeFrame(const FrameRecord& record);

// A number in exactly `width` columns with `decimals` decimals, or with fewer when the value is
// exact at fewer; false when it fits at none of them.
bool numberColumns(double value, int width, int decimals, std::string& out);

}  // namespace transfer
