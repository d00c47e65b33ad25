/*
 * Gives frame records access to their fields by name through the kind's layout, builds blank
 * records and compares records. A name the kind does not carry, or a values vector too short for
 * its column, throws logic_error. An unknown kind throws from layoutOf.
 */
#include "transfer/frame_record.h"

#include <stdexcept>

#include "common/trim.h"
#include "xbase/value_text.h"

namespace transfer {

namespace {

const FrameLayout& layoutOf(int kind) {
  const FrameLayout* layout = frameLayout(kind);
  if (!layout) throw std::logic_error("no frame of kind " + std::to_string(kind));
  return *layout;
}

size_t indexOf(const FrameRecord& record, std::string_view name) {
  const int i = layoutOf(record.kind).columnOf(name);
  if (i < 0 || static_cast<size_t>(i) >= record.values.size())
    throw std::logic_error("frame kind " + std::to_string(record.kind) + " carries no " + std::string(name));
  return static_cast<size_t>(i);
}

// Values of different types are never equal. Numbers are compared exactly as doubles, and any
// other type counts as equal once the types match.
bool sameValue(const xbase::Value& a, const xbase::Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case xbase::Value::Type::Text: return a.asText() == b.asText();
    case xbase::Value::Type::Date: return a.asDate() == b.asDate();
    case xbase::Value::Type::Number: return a.asNumber() == b.asNumber();
    default: return true;
  }
}

}  // namespace

const xbase::Value& FrameRecord::field(std::string_view name) const { return values[indexOf(*this, name)]; }

void FrameRecord::set(std::string_view name, xbase::Value value) {
  const size_t i = indexOf(*this, name);
  const size_t width = static_cast<size_t>(layoutOf(kind).columns[i].width);
  // Only a shorter text is padded: "A" set into COMPANY becomes "A" followed by nine blanks. A
  // longer text is stored as it is.
  if (value.type() == xbase::Value::Type::Text && value.asText().size() < width) value.mutableText().resize(width, ' ');
  values[i] = std::move(value);
}

std::string FrameRecord::describe() const {
  const FrameLayout& layout = layoutOf(kind);
  std::string text = layout.table;
  // Kinds ending in STAFF, the weighings and documents, are named by TICKET; the day record is
  // named by CODE.
  const std::string key = layout.endsWithStaff ? "TICKET" : "CODE";
  text += " " + key + " " + common::trimmed(field(key).asText());
  text += " " + layout.dateField + " " + xbase::dateToText(field(layout.dateField).asDate());
  return text;
}

FrameRecord blankRecord(int kind) {
  FrameRecord record{kind, {}};
  for (const FrameColumn& c : layoutOf(kind).columns) {
    switch (c.form) {
      case ColumnForm::Text: record.values.push_back(xbase::Value::text(std::string(static_cast<size_t>(c.width), ' '))); break;
      case ColumnForm::Date: record.values.push_back(xbase::Value::date(xbase::kEmptyDate)); break;
      // Numbers take the stored len and dec, just as readFrame builds them.
      case ColumnForm::Number: record.values.push_back(xbase::Value::number(0, c.stored.len, c.stored.dec)); break;
    }
  }
  return record;
}

bool operator==(const FrameRecord& a, const FrameRecord& b) {
  if (a.kind != b.kind || a.values.size() != b.values.size()) return false;
  for (size_t i = 0; i < a.values.size(); ++i)
    if (!sameValue(a.values[i], b.values[i])) return false;
  return true;
}

}  // namespace transfer
