/*
 * Works the audit trail through the work area aliased AUDIT. openAudit opens it shared or
 * exclusive on its single index, and area() finds it again by that alias, so area() needs an open
 * that succeeded first. AUDITFIND scans forward over an upper-cased join of each entry's fields.
 * AUDITSAVE and AUDITDEL check the permission level, ask the operator, then copy out or purge a
 * range of days and report the result through the operator interface.
 */
#include "storage/audit_list.h"

#include <cstdlib>
#include <vector>

#include "common/globals.h"
#include "common/thai_text.h"
#include "common/trim.h"
#include "platform/file.h"
#include "storage/catalogue.h"
#include "storage/table_replacement.h"
#include "xbase/error.h"
#include "xbase/text_transfer.h"
#include "xbase/value_text.h"

namespace storage {

using common::thai;

namespace {

constexpr const char* kAlias = "AUDIT";
constexpr const char* kTable = "Audit";

const IndexDef& auditIndex() { return findTable("AUDIT")->indexes.front(); }

// Letters of the Latin alphabet in upper case; Thai letters have no case.
std::string upperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string searchedText(xbase::WorkArea& a) {
  std::string joined = xbase::dateToText(a.get("DATE").asDate());
  // The fields are joined with no separator, so a search text can match across the end of one
  // field and the start of the next.
  for (const char* field : {"TIME", "TICKET", "STAFF", "DESCRIP", "OLDDATA", "NEWDATA"}) joined += a.get(field).asText();
  return upperAscii(joined);
}

bool inRange(xbase::WorkArea& a, const AuditRange& range) {
  const xbase::JulianDay day = a.get("DATE").asDate();
  return day >= range.from && day <= range.to;
}

}  // namespace

bool AuditList::openAudit(bool exclusive) {
  const IndexDef& index = auditIndex();
  return access_.OPEN(common::globalText(rt_, "CDRV2"), kTable, index.expression, exclusive, thai("บันทึกการแก้ไข"),
                      kTable, kAlias);
}

bool AuditList::open() {
  if (!openAudit(false)) return false;
  area().goTop();
  return true;
}

void AuditList::close() {
  if (xbase::WorkArea* a = rt_.workspace().find(kAlias)) a->close();
}

xbase::WorkArea& AuditList::area() { return *rt_.workspace().find(kAlias); }

bool AuditList::AUDITFIND(const std::string& text) {
  const std::string wanted = upperAscii(common::trimmed(text));
  if (wanted.empty()) return false;
  xbase::WorkArea& a = area();
  // The loop skips before it tests, so the current entry itself is never matched; start lets a
  // miss return to where the search began.
  const uint32_t start = a.recNo();
  for (a.skip(); !a.eof(); a.skip())
    if (searchedText(a).find(wanted) != std::string::npos) return true;
  ui_.message(thai("ไม่พบข้อมูลตามที่ระบุ !"), thai("  ส่วนการค้นหาข้อมูลการแก้ไข"));
  a.goTo(start);
  return false;
}

AuditList::Outcome AuditList::AUDITSAVE(const AuditRange& range, const std::string& path) {
  if (!mayChange()) return Outcome::Refused;
  if (platform::isFile(path) &&
      !ui_.askYesNo(thai("บันทึกทับแฟ้ม ") + path + thai(" เดิม ?"), thai("  ส่วนการบันทึกการแก้ไข"), false))
    return Outcome::Declined;
  xbase::WorkArea& a = area();
  try {
    // The copy starts from a seek on the first day's DTOS key and continues while DATE stays
    // within range.to, which relies on the date and time order of the index.
    xbase::copyToDelimited(a, path, {xbase::dtos(range.from), [&] { return a.get("DATE").asDate() <= range.to; }});
  } catch (const xbase::Error& e) {
    ui_.message(e.what(), thai("  ส่วนทำสำเนาบันทึกการแก้ไข"));
    return Outcome::Failed;
  }
  ui_.message(thai("ทำสำเนาบันทึกการแก้ไขแล้ว !"), thai("  ส่วนทำสำเนาบันทึกการแก้ไข"));
  return Outcome::Done;
}

AuditList::Outcome AuditList::AUDITDEL(const AuditRange& range) {
  if (!mayChange()) return Outcome::Refused;
  if (!ui_.askYesNo(thai("คุณยืนยันการสั่งลบข้อมูลการแก้ไข ?"), thai("  คำเตือน !"), false)) return Outcome::Declined;
  // Every table is closed first, because the audit table has to be reopened exclusively for the
  // purge.
  rt_.workspace().closeAll();
  Outcome outcome = Outcome::Failed;
  try {
    if (openAudit(true)) outcome = purge(range);
  } catch (const xbase::Error& e) {
    ui_.message(e.what(), thai("  ส่วนลบบันทึกการแก้ไข"));
  }
  // Whatever purge returned, the tables are closed again and the table reopened shared; if that
  // reopen fails, the outcome becomes Failed.
  rt_.workspace().closeAll();
  if (open()) return outcome;
  return Outcome::Failed;
}

AuditList::Outcome AuditList::purge(const AuditRange& range) {
  xbase::WorkArea& a = area();
  const std::string title = thai("  ส่วนลบบันทึกการแก้ไข");
  const std::string folder = common::globalText(rt_, "CDRV2");
  std::vector<ReplacedIndex> indexes{{access_.hostFile(folder, kTable, ".NTX"), auditIndex().expression}};
  bool any = false;
  // A first pass decides whether any entry falls in the range. When none does, nothing is replaced
  // and the done message is still shown.
  for (a.goTop(); !a.eof() && !any; a.skip()) any = inRange(a, range);
  if (any) {
    const Replacement done = replaceTable(a, [&](xbase::DbfTable& old, const RecordSink& write) {
      const uint32_t n = old.recCount();
      for (uint32_t r = 1; r <= n; ++r) {
        old.goTo(r);
        const xbase::JulianDay day = old.get(old.fieldIndex("DATE")).asDate();
        // Raw record bytes are copied for each physical record whose date lies outside the range;
        // all others are left out of the new table.
        if (day < range.from || day > range.to) write(std::string_view(old.recordData(), old.recordLength()));
      }
    }, indexes);
    if (!done.done) {
      ui_.message(done.fault, title);
      return Outcome::Failed;
    }
  }
  ui_.message(thai("ทำการลบบันทึกข้อมูลการแก้ไขแล้ว !"), title);
  return Outcome::Done;
}

}  // namespace storage
