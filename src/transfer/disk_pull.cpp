/*
 * Reads a diskette back into the data in two passes over the same files. The first pass opens each
 * kind's disk file and checks its fields against the kind's frame. It turns each of the merchant's
 * records into a frame, reads it back as a received one and finds the span of days, so nothing is
 * spooled unless every record passes. The second pass writes the same frames to a pull spool
 * scoped to that span, and mergeSpool then merges the spool.
 */
#include "transfer/disk_pull.h"

#include <exception>
#include <functional>
#include <limits>

#include "common/thai_text.h"
#include "common/trim.h"
#include "transfer/frame_layout.h"
#include "transfer/frame_writer.h"
#include "transfer/pull_spool.h"
#include "transfer/spool_merge.h"
#include "transfer/table_record.h"
#include "xbase/workspace.h"

namespace transfer {

namespace {

DiskRun failed(std::string fault) {
  return {false, std::move(fault), common::thai("การอ่านแผ่น Diskette ไม่เสร็จ"), 0};
}

std::string cannotOpen(int kind) { return common::thai("ไม่สามารถเปิดแฟ้ม ") + diskFileName(kind) + common::thai(" ได้"); }

// Whether the table carries every field of the kind's frame with the frame's type.
bool fieldsFit(const xbase::DbfTable& table, const FrameLayout& layout, std::string& fault) {
  // A table may carry fields beyond the frame's; only the frame's own fields must exist, each with
  // the frame's type.
  for (const FrameColumn& c : layout.columns) {
    const int at = table.fieldIndex(c.field);
    if (at < 0) {
      fault = common::thai("ไม่มีช่อง ") + c.field;
      return false;
    }
    if (table.fields()[static_cast<size_t>(at)].type != c.stored.type) {
      fault = common::thai("ช่อง ") + c.field + common::thai(" ไม่ใช่ชนิด ") + std::string(1, c.stored.type);
      return false;
    }
  }
  return true;
}

// A checked frame of the diskette and the day it is filed under; false stops the walk.
using Take = std::function<bool(const std::string& line, xbase::JulianDay day)>;

// Walks the merchant's records of the ten files, each as a frame the reader has taken for scope.
bool walkDisk(const std::string& folder, const RequestScope& scope, const DiskProgress& progress, const Take& take,
              std::string& fault) {
  const std::string merchant = common::trimmedRight(scope.code);
  for (int kind = kFirstKind; kind <= kLastKind; ++kind) {
    if (progress) progress(common::thai("อ่านข้อมูลระบบ ") + std::to_string(kind));
    const FrameLayout& layout = *frameLayout(kind);
    // Each kind is read in a fresh workspace of its own, apart from the runtime's workspace.
    xbase::Workspace workspace;
    xbase::WorkArea& source = workspace.area(1);
    try {
      if (source.use(diskFilePath(folder, kind), xbase::OpenMode::Shared, "SOURCE", true) != xbase::OpenResult::Opened) {
        fault = cannotOpen(kind);
        return false;
      }
    } catch (const std::exception& e) {
      fault = cannotOpen(kind) + ": " + e.what();
      return false;
    }
    try {
      std::string why;
      if (!fieldsFit(source.table(), layout, why)) {
        fault = diskFileName(kind) + ": " + why;
        return false;
      }
      const uint32_t count = source.recCount();
      // Records are walked by number in file order, and deleted records and other merchants'
      // records are skipped.
      for (uint32_t r = 1; r <= count; ++r) {
        source.goTo(r);
        if (source.deleted() || common::trimmedRight(source.get(layout.merchantField).asText()) != merchant) continue;
        const std::string at = diskFileName(kind) + common::thai(" ระเบียนที่ ") + std::to_string(r) + ": ";
        // Writing the record as a frame and reading it back under the scope checks it as a
        // received frame would be checked. A fault names the file and the record number.
        const WrittenFrame written = writeFrame(frameFromArea(kind, source));
        if (!written.ok()) {
          fault = at + written.fault;
          return false;
        }
        const ReceivedFrame frame = readReceived(written.line, false, scope);
        if (frame.kind != ReceivedFrame::Kind::Record) {
          fault = at + frame.text;
          return false;
        }
        // The day is taken from the frame as read back. When take returns false, fault keeps what
        // the take set, since DISKPULL's second pass passes the same string as its fault.
        if (!take(written.line, frame.record.field(layout.dateField).asDate())) return false;
      }
    } catch (const std::exception& e) {
      fault = common::thai("อ่านแฟ้ม ") + diskFileName(kind) + common::thai(" ไม่ได้: ") + e.what();
      return false;
    }
  }
  return true;
}

}  // namespace

DiskRun DISKPULL(accounts::BookingContext& c, const std::string& folder, const platform::PathMap& drives,
                 const std::string& code, const std::string& spoolPath, const storage::RunRecord::Wait& waitMerge,
                 const DiskProgress& progress) {
  std::string why;
  const std::optional<std::string> disk = diskFolder(drives, why);
  if (!disk) return failed(why);
  c.rt.workspace().closeAll();

  // First every file checked, and the days its records span found.
  RequestScope scope{code, false, 1, std::numeric_limits<xbase::JulianDay>::max()};
  xbase::JulianDay first = xbase::kEmptyDate, last = xbase::kEmptyDate;
  int records = 0;
  const bool checked = walkDisk(*disk, scope, progress, [&](const std::string&, xbase::JulianDay day) {
    // The first record sets first whatever its day, and later records only lower it; days 10, 7
    // and 12 give first 7 and last 12.
    if (records++ == 0 || day < first) first = day;
    if (day > last) last = day;
    return true;
  }, why);
  if (!checked) return failed(why);
  const std::string done = common::thai("การอ่านแผ่น Diskette เสร็จเรียบร้อย");
  // A diskette with none of the merchant's records completes without a spool or a merge.
  if (records == 0) return {true, {}, done, 0};

  // Then the same records spooled as a pull's, and merged as one.
  scope.first = first;
  scope.last = last;
  PullSpool spool;
  if (!spool.create(spoolPath, scope, why)) return failed(why);
  // The second pass repeats the checks under the narrowed scope and shows no progress text; a
  // failed append stops it with its reason.
  const bool spooled = walkDisk(*disk, scope, {}, [&](const std::string& line, xbase::JulianDay) {
    return spool.append(line, why);
  }, why);
  if (!spooled || !spool.complete(why)) return failed(why);

  const MergeResult merged = mergeSpool(c, folder, spoolPath, waitMerge);
  if (merged.outcome != MergeResult::Outcome::Merged) return failed(merged.fault);
  // The count reported is the merge's count, not the number of records walked.
  return {true, {}, done, merged.records};
}

}  // namespace transfer
