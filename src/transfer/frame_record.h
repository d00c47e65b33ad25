// One record as a frame carries it: its kind and one value per column of the kind's layout
// (text in code page 874 at any length up to the column, a date, or a number).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "transfer/frame_layout.h"
#include "xbase/value.h"

namespace transfer {

struct FrameRecord {
  int kind = 0;
  std::vector<xbase::Value> values;  // one per column of frameLayout(kind)

  // The value of a field the kind carries (a logic error for another).
  const xbase::Value& field(std::string_view name) const;
  // Sets a field; a shorter text is blank-padded to its columns, as a table field holds it.
  void set(std::string_view name, xbase::Value value);
  // "WDATA1 TICKET 000123 DAYIN 15/01/2024": the table and the key fields, for messages.
  std::string describe() const;
};

// A record of the kind with blank texts, empty dates and zero numbers (kind 1..10).
FrameRecord blankRecord(int kind);

bool operator==(const FrameRecord& a, const FrameRecord& b);

}  // namespace transfer
