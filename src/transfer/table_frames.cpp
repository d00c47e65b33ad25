/*
 * Serves a request's frames by walking the kinds' tables in turn. next() opens each table by its
 * date index at the first date and returns one written frame per wanted record. When the table
 * ends or its date passes the last, it closes the area and moves to the next kind. A fault sets
 * ended_, and from then on every call returns the default Next.
 */
#include "transfer/table_frames.h"

#include <exception>

#include "common/globals.h"
#include "common/thai_text.h"
#include "storage/catalogue.h"
#include "transfer/frame_layout.h"
#include "transfer/frame_writer.h"
#include "transfer/table_record.h"
#include "xbase/date.h"

namespace transfer {

namespace {

constexpr const char* kAlias = "XFERSEND";

FrameSource::Next fault(std::string text) { return {FrameSource::Next::Kind::Fault, std::move(text)}; }

}  // namespace

const storage::IndexDef& dateIndex(const storage::TableDef& table) {
  for (const storage::IndexDef& i : table.indexes)
    if (i.expression.rfind("DTOS(", 0) == 0) return i;
  return table.indexes.front();
}

bool openByDate(storage::TableAccess& access, xbase::Runtime& rt, int kind, const std::string& alias,
                xbase::JulianDay first) {
  const storage::TableDef* def = storage::findTable(frameLayout(kind)->table);
  const storage::IndexDef& index = dateIndex(*def);
  if (!access.OPEN(common::globalText(rt, "CDRV2", ".\\"), def->name, index.expression, false, def->name, index.name,
                   alias))
    return false;
  // The key is the DTOS text of the date, so the soft seek lands on the first record dated first
  // or later.
  rt.workspace().current().seek(xbase::dtos(first), true);
  return true;
}

bool MerchantRange::contains(const std::string& code) const { return first <= code && code <= last; }

TableFrames::TableFrames(storage::TableAccess& access, xbase::Runtime& rt, MerchantRange merchants,
                         xbase::JulianDay first, xbase::JulianDay last)
    : access_(access), rt_(rt), merchants_(std::move(merchants)), first_(first), last_(last) {}

TableFrames::~TableFrames() { closeArea(); }

void TableFrames::closeArea() {
  if (area_ == 0) return;
  rt_.workspace().area(area_).close();
  area_ = 0;
}

bool TableFrames::openKind() {
  if (!openByDate(access_, rt_, kind_, kAlias, first_)) return false;
  area_ = rt_.workspace().current().number();
  return true;
}

FrameSource::Next TableFrames::next() {
  if (ended_) return {};
  // Before the first open kind_ is 0, and the first kind's layout is used only to name the table
  // if reading fails.
  const FrameLayout* layout = frameLayout(kind_ == 0 ? kFirstKind : kind_);
  try {
    for (;;) {
      if (area_ == 0) {
        if (kind_ == kLastKind) {
          ended_ = true;
          return {};
        }
        // Starting from 0, the first call opens kind 1; each closed area moves on one kind until
        // kLastKind.
        ++kind_;
        layout = frameLayout(kind_);
        if (!openKind()) {
          ended_ = true;
          return fault(common::thai("ไม่สามารถเปิดแฟ้ม ") + layout->table);
        }
      }
      xbase::WorkArea& area = rt_.workspace().area(area_);
      // The date index keeps the records in date order, so the first one dated past last ends this
      // table's part.
      if (area.eof() || area.get(layout->dateField).asDate() > last_) {
        closeArea();
        continue;
      }
      // Records marked as deleted, and those whose merchant code is outside the range, are skipped
      // without making a frame.
      const bool wanted = !area.deleted() && merchants_.contains(area.get(layout->merchantField).asText());
      if (!wanted) {
        area.skip();
        continue;
      }
      const WrittenFrame written = writeFrame(frameFromArea(kind_, area));
      // The skip comes before returning, so the next call starts at the following record.
      area.skip();
      if (!written.ok()) {
        ended_ = true;
        closeArea();
        return fault(written.fault);
      }
      return {Next::Kind::Frame, written.line};
    }
  } catch (const std::exception& e) {
    ended_ = true;
    closeArea();
    return fault(common::thai("อ่านแฟ้ม ") + layout->table + common::thai(" ไม่ได้: ") + e.what());
  }
}

}  // namespace transfer
