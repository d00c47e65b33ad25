/*
 * Turns one received line into a record, a status, a checksum failure or a fault. readReceived
 * settles the cases that need no layout: an overlong line, a "<<" status line, a line too short to
 * hold a kind and a checksum, or a bad checksum. readFrame then finds the layout, checks the
 * length, reads each column by its form in line order, and finally checks the merchant and the
 * date against the request. Each refusal comes back as a Fault whose text fault builds from the
 * kind and the reason.
 */
#include "transfer/frame_reader.h"

#include "common/thai_text.h"
#include "common/trim.h"
#include "transfer/checksum.h"
#include "transfer/strict_fields.h"
#include "xbase/number_text.h"
#include "xbase/value_text.h"

namespace transfer {

namespace {

ReceivedFrame fault(std::string_view kind, const std::string& what) {
  return {ReceivedFrame::Kind::Fault, {}, common::thai("ข้อมูลระบบ ") + common::trimmed(kind) + ": " + what};
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The kind is compared in its padded form, so "1 " or "01" gives kind 0, which has no layout and
// is refused as unknown.
int kindOf(std::string_view columns) {
  for (int kind = kFirstKind; kind <= kLastKind; ++kind)
    if (columns == kindColumns(kind)) return kind;
  return 0;
}

// A value fits when formatFixed can write it in the stored len with its dec decimals. A field of
// 64 or more columns never fits.
bool fitsField(double value, const xbase::FieldDef& field) {
  char buffer[64];
  return field.len < static_cast<int>(sizeof buffer) && xbase::formatFixed(value, field.len, field.dec, buffer);
}

}  // namespace

ReceivedFrame readReceived(std::string_view line, bool overlong, const RequestScope& scope) {
  if (overlong) return {ReceivedFrame::Kind::ChecksumFailure, {}, {}};
  // Status lines are recognised before any length or checksum test.
  if (line.substr(0, 2) == "<<") return {ReceivedFrame::Kind::Status, {}, std::string(line)};
  if (line.size() < static_cast<size_t>(kKindColumns + kChecksumColumns) || !checksumMatches(line))
    return {ReceivedFrame::Kind::ChecksumFailure, {}, {}};
  return readFrame(line, scope);
}

ReceivedFrame readFrame(std::string_view line, const RequestScope& scope) {
  const std::string_view kindText = line.substr(0, kKindColumns);
  const FrameLayout* layout = frameLayout(kindOf(kindText));
  if (!layout) return fault(kindText, common::thai("ไม่รู้จักชนิดข้อมูล ") + quoted(kindText));
  // checksumAt is where the checksum begins, or 0 when the line cannot hold the fixed part and a
  // checksum. A document line of 149 characters up to 149 plus STAFF's len passes; a STATUS line
  // must be exactly 267.
  const size_t fixed = static_cast<size_t>(layout->fixedLength());
  const size_t longest = static_cast<size_t>(layout->longestFrame() - kChecksumColumns);
  const size_t checksumAt = line.size() < fixed + kChecksumColumns ? 0 : line.size() - kChecksumColumns;
  if (checksumAt < fixed || checksumAt > longest || (!layout->endsWithStaff && checksumAt != fixed))
    return fault(kindText, common::thai("ความยาว ") + std::to_string(line.size()) + common::thai(" ไม่ตรงกับข้อมูลระบบนี้"));

  ReceivedFrame frame{ReceivedFrame::Kind::Record, {layout->kind, {}}, {}};
  frame.record.values.reserve(layout->columns.size());
  size_t at = kKindColumns;
  for (const FrameColumn& c : layout->columns) {
    const bool staff = layout->endsWithStaff && &c == &layout->columns.back();
    // STAFF takes whatever lies between the fixed part and the checksum, which may be nothing.
    const std::string_view text = line.substr(at, staff ? checksumAt - at : static_cast<size_t>(c.width));
    at += text.size();
    switch (c.form) {
      case ColumnForm::Text: {
        std::string value(text);
        // Every text is padded to its column width, so a short STAFF reads the same as a full one.
        value.resize(static_cast<size_t>(c.width), ' ');
        frame.record.values.push_back(xbase::Value::text(std::move(value)));
        break;
      }
      case ColumnForm::Date: {
        const std::optional<xbase::JulianDay> date = strictDate(text);
        if (!date) return fault(kindText, c.field + common::thai(" วันที่ ") + quoted(text) + common::thai(" อ่านไม่ได้"));
        frame.record.values.push_back(xbase::Value::date(*date));
        break;
      }
      case ColumnForm::Number: {
        const std::optional<double> number = strictNumber(text, c.decimals);
        if (!number) return fault(kindText, c.field + common::thai(" ตัวเลข ") + quoted(text) + common::thai(" อ่านไม่ได้"));
        if (!fitsField(*number, c.stored))
          return fault(kindText, c.field + " " + quoted(common::trimmed(text)) + common::thai(" ยาวเกินช่องของแฟ้ม"));
        frame.record.values.push_back(xbase::Value::number(*number, c.stored.len, c.stored.dec));
        break;
      }
    }
  }

  // Only trailing blanks are trimmed, so a leading blank makes a different merchant.
  const std::string merchant = common::trimmedRight(frame.record.field(layout->merchantField).asText());
  if (!scope.everyMerchant && merchant != common::trimmedRight(scope.code))
    return fault(kindText, common::thai("รหัสพ่อค้า ") + quoted(merchant) + common::thai(" ไม่ใช่รหัสที่ขอ ") +
                               quoted(common::trimmedRight(scope.code)));
  const xbase::JulianDay date = frame.record.field(layout->dateField).asDate();
  // The range is inclusive, and an empty date is refused even when the range itself is empty.
  if (date == xbase::kEmptyDate || date < scope.first || date > scope.last)
    return fault(kindText, layout->dateField + " " + xbase::dateToText(date) + common::thai(" อยู่นอกช่วงวันที่ที่ขอ ") +
                               xbase::dateToText(scope.first) + " - " + xbase::dateToText(scope.last));
  return frame;
}

}  // namespace transfer
