// The columns of the data frames. Every frame is one line: a two-character kind, the fields of
// one record at fixed columns, a six-character checksum. Kinds " 1" .. " 6" carry the weighings
// of WDATA1 .. WDATA6, " 7" .. " 9" the documents of MONEY1, MONEY2 and STOCK, "10" the
// merchants' day records of STATUS. The weighings and documents end with STAFF at the width of
// our table field; a sender with a narrower field sends fewer characters, so a receiver takes
// the rest of the frame before the checksum, up to that width. The weighing's and stock's
// PRODUCT and the day record's M_TRN and P_TRN are in no frame: the installations that exchange
// frames rely on that layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/dbf_table.h"

namespace transfer {

constexpr int kKindColumns = 2;
constexpr int kFirstKind = 1;
constexpr int kLastKind = 10;

enum class ColumnForm { Text, Date, Number };

struct FrameColumn {
  std::string field;      // the table field it carries
  int width = 0;          // columns on the line
  ColumnForm form = ColumnForm::Text;
  int decimals = 0;       // a number's decimals on the line
  xbase::FieldDef stored; // our table's field, which a received value must fit
};

struct FrameLayout {
  int kind = 0;
  std::string table;            // catalogue name
  std::vector<FrameColumn> columns;  // in line order; STAFF last where the kind has it
  bool endsWithStaff = false;
  std::string merchantField;    // whose records a request for one merchant returns
  std::string dateField;        // the date the request's range selects by

  // Columns of everything before STAFF (or before the checksum), the kind included.
  int fixedLength() const;
  // Columns of the longest frame of the kind, checksum included.
  int longestFrame() const;
  // The position of a field among columns; -1 when the kind does not carry it.
  int columnOf(std::string_view field) const;
};

// The layout of a kind 1..10; nullptr for any other.
const FrameLayout* frameLayout(int kind);
// The longest frame of any kind, checksum included (without CR LF).
int longestFrame();
// The kind as the frame's first two columns: " 1" .. " 9", "10".
std::string kindColumns(int kind);

}  // namespace transfer
