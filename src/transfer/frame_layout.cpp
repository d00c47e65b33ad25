/*
 * Builds the ten frame layouts, once, from fixed column lists checked against the storage
 * catalogue. Each transaction kind takes the weighing or document columns, and kind 10 takes the
 * STATUS columns. Each column keeps the stored field it must fit, and a field missing from its
 * table throws logic_error when the layouts are first used. Lengths are derived from the column
 * widths for the reader and the splitter.
 */
#include "transfer/frame_layout.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "storage/catalogue.h"
#include "storage/transaction_kind.h"
#include "transfer/checksum.h"

namespace transfer {

namespace {

// width and decimals describe the line and are separate from the stored field's len and dec.
struct Spec {
  const char* field;
  int width;
  ColumnForm form;
  int decimals;
};

constexpr ColumnForm T = ColumnForm::Text, D = ColumnForm::Date, N = ColumnForm::Number;

const std::vector<Spec>& weighingSpecs() {
  static const std::vector<Spec> s = {
      {"STAT", 1, T, 0},     {"TRUCK", 20, T, 0},   {"TICKET", 6, T, 0},   {"COMPANY", 10, T, 0},
      {"FARMER", 10, T, 0},  {"FMNAME", 40, T, 0},  {"DAYIN", 10, D, 0},   {"DAYOUT", 10, D, 0},
      {"TMIN", 5, T, 0},     {"TMOUT", 5, T, 0},    {"WIN", 6, N, 0},      {"WOUT", 6, N, 0},
      {"PRICE", 10, N, 2},   {"REMARK1", 40, T, 0}, {"REMARK2", 40, T, 0}, {"REMARK3", 40, T, 0},
      {"ADJ_W", 10, N, 0},   {"ADJ_M", 10, N, 2},   {"MOVE", 10, N, 2},    {"SCALE", 10, N, 2}};
  return s;
}

const std::vector<Spec>& documentSpecs() {
  static const std::vector<Spec> s = {{"TICKET", 6, T, 0},   {"COMPANY", 10, T, 0}, {"DATE", 10, D, 0},
                                      {"TIME", 5, T, 0},     {"REMARK1", 50, T, 0}, {"REMARK2", 50, T, 0},
                                      {"AMOUNT", 10, N, 2}};
  return s;
}

// The kind's day-record columns: 2 + 10 + 10 + 9×12 + 6×12 + 9×6 + 5 gives a fixed length of 261,
// or 267 with the six-column checksum.
std::vector<Spec> dayRecordSpecs() {
  std::vector<Spec> s = {{"CODE", 10, T, 0}, {"DATE", 10, D, 0}};
  for (const char* f : {"M_BEG", "M_IN", "M_OUT", "M_BUY", "M_MOV", "M_SCL", "M_OTH", "M_SER", "M_INT"})
    s.push_back({f, 12, N, 2});
  for (const char* f : {"P_BEG", "P_IN", "P_MOV", "P_INC", "P_OUT", "P_ADJ"}) s.push_back({f, 12, N, 0});
  for (const char* f : {"Q_W1", "Q_W2", "Q_W3", "Q_W4", "Q_W5", "Q_W6", "Q_R1", "Q_R2", "Q_SK"})
    s.push_back({f, 6, N, 0});
  s.push_back({"TIME", 5, T, 0});
  return s;
}

const xbase::FieldDef& storedField(const storage::TableDef& table, std::string_view field) {
  for (const xbase::FieldDef& f : table.fields)
    if (f.name == field) return f;
  throw std::logic_error("frame field " + std::string(field) + " is not in " + table.name);
}

// STAFF is not in the specs; it is appended at the width of our stored field, so its columns
// follow the table.
FrameLayout build(int kind, const std::string& table, const std::vector<Spec>& specs, bool staff,
                  const char* merchantField, const char* dateField) {
  const storage::TableDef* def = storage::findTable(table);
  if (!def) throw std::logic_error("frame table " + table + " is not in the catalogue");
  FrameLayout layout{kind, def->name, {}, staff, merchantField, dateField};
  for (const Spec& s : specs) layout.columns.push_back({s.field, s.width, s.form, s.decimals, storedField(*def, s.field)});
  if (staff) {
    const xbase::FieldDef& f = storedField(*def, "STAFF");
    layout.columns.push_back({"STAFF", f.len, ColumnForm::Text, 0, f});
  }
  return layout;
}

const std::array<FrameLayout, kLastKind>& layouts() {
  static const std::array<FrameLayout, kLastKind> all = [] {
    std::array<FrameLayout, kLastKind> a;
    // Each transaction kind fills the slot of its number less one. Slot 10 is then set to STATUS.
    for (const storage::TransactionKind& k : storage::transactionKinds())
      a[static_cast<size_t>(k.number - 1)] =
          k.weighing ? build(k.number, k.table, weighingSpecs(), true, "COMPANY", "DAYIN")
                     : build(k.number, k.table, documentSpecs(), true, "COMPANY", "DATE");
    a[kLastKind - 1] = build(kLastKind, "STATUS", dayRecordSpecs(), false, "CODE", "DATE");
    return a;
  }();
  return all;
}

}  // namespace

// Counts the kind's columns and every column except a trailing STAFF. A document frame gives 2 +
// 141 = 143.
int FrameLayout::fixedLength() const {
  int n = kKindColumns;
  for (size_t i = 0; i < columns.size() - (endsWithStaff ? 1 : 0); ++i) n += columns[i].width;
  return n;
}

// For a document frame this is 143, plus STAFF's stored len, plus the six checksum columns.
int FrameLayout::longestFrame() const {
  return fixedLength() + (endsWithStaff ? columns.back().width : 0) + kChecksumColumns;
}

int FrameLayout::columnOf(std::string_view field) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field == field) return static_cast<int>(i);
  return -1;
}

const FrameLayout* frameLayout(int kind) {
  if (kind < kFirstKind || kind > kLastKind) return nullptr;
  return &layouts()[static_cast<size_t>(kind - 1)];
}

// Gives the longest line the frame splitter accepts.
int longestFrame() {
  int n = 0;
  for (const FrameLayout& l : layouts()) n = std::max(n, l.longestFrame());
  return n;
}

// Right-aligns the kind in two columns: 1 gives " 1" and 10 gives "10". Wider numbers get no
// padding and keep all their digits.
std::string kindColumns(int kind) {
  std::string text = std::to_string(kind);
  return std::string(static_cast<size_t>(kKindColumns) - std::min<size_t>(text.size(), kKindColumns), ' ') + text;
}

}  // namespace transfer
