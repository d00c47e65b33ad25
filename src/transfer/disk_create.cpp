/*
 * Writes one merchant's records of a date range onto the diskette folder, one file per kind. The
 * folder is resolved and cleared of its older files first. Then each kind's table is opened by
 * date under one alias, its matching range is copied to the kind's disk file, and the area is
 * closed before the next kind. The first failure returns a fault for the operator, and no later
 * kind is written.
 */
#include "transfer/disk_create.h"

#include <cstring>
#include <exception>

#include "common/thai_text.h"
#include "common/trim.h"
#include "platform/file.h"
#include "transfer/frame_layout.h"
#include "transfer/table_frames.h"
#include "xbase/error.h"
#include "xbase/table_copy.h"

namespace transfer {

namespace {

constexpr const char* kAlias = "XFERDISK";

DiskRun failed(std::string fault) {
  return {false, std::move(fault), common::thai("การสร้างแผ่น Diskette ไม่เสร็จ"), 0};
}

// Removes the files of an older diskette; false with the fault naming the one that stays.
bool removeOldFiles(const std::string& folder, std::string& fault) {
  // Stops at the first file that cannot be removed, leaving the rest in place.
  for (int kind = kFirstKind; kind <= kLastKind; ++kind) {
    int code = 0;
    if (!platform::removeFile(diskFilePath(folder, kind), code)) {
      fault = common::thai("ลบแฟ้ม ") + diskFileName(kind) + common::thai(" เดิมไม่ได้: ") + std::strerror(code);
      return false;
    }
  }
  return true;
}

}  // namespace

DiskRun DISKCREA(storage::TableAccess& access, xbase::Runtime& rt, const platform::PathMap& drives,
                 const std::string& code, xbase::JulianDay first, xbase::JulianDay last,
                 const DiskProgress& progress) {
  std::string why;
  const std::optional<std::string> folder = diskFolder(drives, why);
  if (!folder) return failed(why);
  if (!removeOldFiles(*folder, why)) return failed(why);

  const std::string merchant = common::trimmedRight(code);
  // Every area is closed first, and each kind then opens its table under the one alias kAlias.
  rt.workspace().closeAll();
  int records = 0;
  for (int kind = kFirstKind; kind <= kLastKind; ++kind) {
    if (progress) progress(common::thai("สร้างข้อมูลระบบ ") + std::to_string(kind));
    const FrameLayout* layout = frameLayout(kind);
    if (!openByDate(access, rt, kind, kAlias, first))
      return failed(common::thai("ไม่สามารถเปิดแฟ้ม ") + layout->table + common::thai(" ได้"));
    xbase::WorkArea& area = rt.workspace().current();
    // The copy starts at the key of the first day and runs while the date is not past last. It
    // keeps only undeleted records whose right-trimmed merchant code equals the trimmed code.
    const xbase::TableCopyRange range{
        xbase::dtos(first), [&] { return area.get(layout->dateField).asDate() <= last; },
        [&] { return !area.deleted() && common::trimmedRight(area.get(layout->merchantField).asText()) == merchant; }};
    const std::string target = diskFilePath(*folder, kind);
    try {
      records += static_cast<int>(xbase::copyToTable(area, target, range, &rt.clock()));
    } catch (const xbase::Error& e) {
      area.close();
      // An error on the target file is a write fault, given under the operator's name with the
      // system's reason or else the library's description; any other error is a read fault of the
      // source table.
      if (e.info().fileName != target)
        return failed(common::thai("อ่านแฟ้ม ") + layout->table + common::thai(" ไม่ได้: ") + e.what());
      const std::string reason = e.info().osCode ? std::strerror(e.info().osCode) : e.info().description;
      return failed(common::thai("เขียนแฟ้ม ") + diskFileName(kind) + common::thai(" ไม่ได้: ") + reason);
    } catch (const std::exception& e) {
      area.close();
      return failed(common::thai("อ่านแฟ้ม ") + layout->table + common::thai(" ไม่ได้: ") + e.what());
    }
    area.close();
  }
  return {true, {}, common::thai("การสร้างแผ่น Diskette เสร็จเรียบร้อย"), records};
}

}  // namespace transfer
