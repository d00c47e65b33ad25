// A client's yard for the merge tests: the tables of every frame kind in a temporary folder, a
// station with CLASTAC, the closing lock beside the tables, and spools written as a pull writes
// them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "accounts/status_booking.h"
#include "storage/closing_lock.h"
#include "transfer/frame_writer.h"
#include "transfer/pull_spool.h"
#include "transfer/spool_merge.h"
#include "transfer/sample_frames.h"
#include "transfer/server_yard.h"
#include "transfer/table_record.h"

namespace transfer::test {

// Every record of each kind's table in the folder, in natural order: its mark and the whole
// record's bytes. A marked blank record (an append stopped before it was filled) is none.
inline std::map<int, std::vector<std::string>> tableRows(const std::string& folder) {
  std::map<int, std::vector<std::string>> all;
  for (int kind = kFirstKind; kind <= kLastKind; ++kind) {
    xbase::Workspace w;
    xbase::WorkArea& a = w.area(1);
    a.use(folder + "/" + platform::asciiLower(frameLayout(kind)->table) + ".dbf", xbase::OpenMode::Shared);
    std::vector<std::string>& out = all[kind];
    for (uint32_t r = 1; r <= a.recCount(); ++r) {
      a.goTo(r);
      if (a.deleted() && a.get(frameLayout(kind)->dateField).asDate() == xbase::kEmptyDate) continue;
      std::string row = a.deleted() ? "*" : " ";
      for (size_t i = 0; i < a.table().fields().size(); ++i) row += a.table().raw(static_cast<int>(i));
      out.push_back(row);
    }
  }
  return all;
}

// Writes a spool of every merchant's records for 2024 holding the records, complete or not.
inline std::string writeSpool(const std::string& path, const std::vector<FrameRecord>& records, bool complete = true) {
  PullSpool s;
  std::string why;
  EXPECT_TRUE(s.create(path, RequestScope{"ALL", true, day(1), day(31, 12)}, why)) << why;
  for (const FrameRecord& r : records) EXPECT_TRUE(s.append(writeFrame(r).line, why)) << why;
  if (complete) EXPECT_TRUE(s.complete(why)) << why;
  return path;
}

struct MergeYard : ServerYard {
  MergeYard() { rt.vars().declarePublic("CLASTAC") = xbase::Value::date(day(1, 3)); }

  std::string spool(const std::vector<FrameRecord>& records, bool complete = true) {
    return writeSpool(dir.file("pull.spl"), records, complete);
  }
  accounts::BookingContext context() {
    return {rt, access, ui, [this](xbase::JulianDay d) { actives.push_back(d); }, &lock, closingWait};
  }
  MergeResult merge(const std::string& path, const storage::RunRecord::Wait& waitMerge = {}) {
    accounts::BookingContext c = context();
    return mergeSpool(c, dir.path(), path, waitMerge);
  }
  std::map<int, std::vector<std::string>> everyTable() { return tableRows(dir.path()); }

  storage::ClosingLock lock{dir.path()};
  storage::ClosingWait closingWait;
  std::vector<xbase::JulianDay> actives;
};

}  // namespace transfer::test
