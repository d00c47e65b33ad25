/*
 * Builds one data frame from a record. writeFrame looks up the kind's layout, starts with the
 * kind's columns, appends each value in its column's form, and ends with a checksum of everything
 * before it. Numbers go through numberColumns, which tries the column's decimals first and then
 * the fewest decimals that still reproduce the value. A record that fails returns no line and a
 * Thai fault.
 */
#include "transfer/frame_writer.h"

#include "common/thai_text.h"
#include "common/trim.h"
#include "transfer/checksum.h"
#include "xbase/number_text.h"
#include "xbase/value_text.h"

namespace transfer {

namespace {

// Room enough for any number an N field holds, so that only the decimals decide exactness.
constexpr int kWideColumns = 40;

// Cuts a longer text at width and blank-fills a shorter one, so each text field takes exactly its
// columns: "AB" at width 4 becomes "AB  ".
std::string padded(const std::string& text, int width) {
  std::string out = text.substr(0, static_cast<size_t>(width));
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

}  // namespace

bool numberColumns(double value, int width, int decimals, std::string& out) {
  out.assign(static_cast<size_t>(width), ' ');
  // The buffer is width blanks beforehand; formatFixed writes into it and reports whether the
  // value fit at the column's own decimals.
  if (xbase::formatFixed(value, width, decimals, out.data())) return true;
  // The wide form leaves decimals as the only difference. For 12345678.90 with 2 decimals,
  // rounding to 0 gives "12345678.00", which differs, so it is skipped. Rounding to 1 gives
  // "12345678.90", which matches, so the value is written with 1 decimal.
  const std::string full = xbase::formatFixed(value, kWideColumns, decimals);
  for (int fewer = 0; fewer < decimals; ++fewer) {
    if (xbase::formatFixed(xbase::roundHalfAway(value, fewer), kWideColumns, decimals) != full) continue;
    // The fewest decimals that keep the value are the shortest text: if that does not fit,
    // none does.
    return xbase::formatFixed(value, width, fewer, out.data());
  }
  // Every shorter count lost digits, and the full decimals did not fit either.
  return false;
}

WrittenFrame writeFrame(const FrameRecord& record) {
  const FrameLayout* layout = frameLayout(record.kind);
  // A kind with no layout, or a value count unlike the column count, returns an empty line and a
  // fault naming the kind.
  if (!layout || record.values.size() != layout->columns.size())
    return {{}, common::thai("ข้อมูลระบบ ") + std::to_string(record.kind) + common::thai(" ไม่ครบ")};
  std::string line = kindColumns(record.kind);
  line.reserve(static_cast<size_t>(layout->longestFrame()));
  for (size_t i = 0; i < layout->columns.size(); ++i) {
    const FrameColumn& c = layout->columns[i];
    const xbase::Value& v = record.values[i];
    switch (c.form) {
      case ColumnForm::Text: line += padded(v.asText(), c.width); break;
      case ColumnForm::Date: line += xbase::dateToText(v.asDate()); break;
      case ColumnForm::Number: {
        std::string columns;
        // The fault quotes the value in its wide, trimmed form, so the operator sees the whole
        // number that did not fit.
        if (!numberColumns(v.asNumber(), c.width, c.decimals, columns))
          return {{}, record.describe() + ": " + c.field + " " +
                          common::trimmed(xbase::formatFixed(v.asNumber(), kWideColumns, c.decimals)) +
                          common::thai(" ยาวเกิน ") + std::to_string(c.width) + common::thai(" หลัก")};
        line += columns;
        break;
      }
    }
  }
  // The checksum covers the kind and every column but not its own columns.
  line += checksumColumns(frameChecksum(line));
  return {line, {}};
}

}  // namespace transfer
