// The merge of a pull's spool into the client's tables: each record found by its key or
// appended, written whole, the fields no frame carries kept; nothing of a spool that is not
// complete; CLASTAC, CNEEDCALC and the installation's recalculation start moved back.
#include <gtest/gtest.h>

#include <optional>

#include "accounts/recalculation_start.h"
#include "transfer/merge_yard.h"
#include "transfer/sample_frames.h"

namespace transfer::test {
namespace {

using xbase::Value;

// What the client holds before the merge: a record, maybe marked.
struct Held {
  FrameRecord record;
  bool marked = false;
};

struct MergeCase {
  const char* name;
  FrameRecord incoming;
  std::vector<Held> before;
};

std::vector<MergeCase> mergeCases() {
  const FrameRecord weighing = sampleWeighing(3), document = sampleDocument(9), dayRecord = sampleDayRecord();
  return {
      {"new weighing", sampleWeighing(1), {}},
      {"weighing changed on the server", weighing,
       {{changed(changed(weighing, "WIN", Value::number(1)), "STAT", Value::text("1"))}}},
      {"marked weighing", sampleWeighing(6), {{changed(sampleWeighing(6), "REMARK1", Value::text("OLD")), true}}},
      {"weighing of another ticket kept", weighing, {{changed(weighing, "TICKET", Value::text("000124"))}}},
      {"new deposit", sampleDocument(7), {}},
      {"stock adjustment changed", document, {{changed(document, "AMOUNT", Value::number(-3))}}},
      {"day record", dayRecord, {{changed(dayRecord, "M_IN", Value::number(5))}}},
      // Codes compare whole: a longer code's record of the same day is another merchant's.
      {"day record of a longer code kept", dayRecord, {{changed(dayRecord, "CODE", Value::text("A0011"))}}},
      {"day record of a shorter code kept", changed(dayRecord, "CODE", Value::text("A0011")), {{dayRecord}}},
  };
}

// The fields of the kind's table that no frame carries, as the record at recno holds them.
std::string unframed(MergeYard& y, int kind, uint32_t recno) {
  xbase::Workspace w;
  xbase::WorkArea& a = w.area(1);
  a.use(y.fileOf(frameLayout(kind)->table), xbase::OpenMode::Shared);
  a.goTo(recno);
  std::string out;
  for (size_t i = 0; i < a.table().fields().size(); ++i)
    if (frameLayout(kind)->columnOf(a.table().fields()[i].name) < 0)
      out += a.table().fields()[i].name + "=" + std::string(a.table().raw(static_cast<int>(i))) + ";";
  return out;
}

// The record as a frame carries it (day records carry whole quantities).
FrameRecord carried(const FrameRecord& r) {
  return readReceived(writeFrame(r).line, false, RequestScope{"ALL", true, day(1), day(31, 12)}).record;
}

struct Found {
  FrameRecord record;
  bool marked;
};

std::vector<Found> records(MergeYard& y, int kind) {
  xbase::Workspace w;
  xbase::WorkArea& a = w.area(1);
  a.use(y.fileOf(frameLayout(kind)->table), xbase::OpenMode::Shared);
  std::vector<Found> out;
  for (uint32_t r = 1; r <= a.recCount(); ++r) {
    a.goTo(r);
    out.push_back({frameFromArea(kind, a), a.deleted()});
  }
  return out;
}

TEST(SpoolMerge, WritesEachRecordWholeAndKeepsTheFieldsNoFrameCarries) {
  for (const MergeCase& c : mergeCases()) {
    SCOPED_TRACE(c.name);
    MergeYard y;
    const int kind = c.incoming.kind;
    for (const Held& h : c.before) {
      xbase::WorkArea& a = y.appended(frameLayout(kind)->table);
      putFrameFields(h.record, a);
      // Something in every field no frame carries.
      for (size_t i = 0; i < a.table().fields().size(); ++i) {
        const xbase::Field& f = a.table().fields()[i];
        if (frameLayout(kind)->columnOf(f.name) >= 0) continue;
        a.put(f.name, f.type == 'N' ? Value::number(7) : Value::text("KEPT"));
      }
      if (h.marked) a.setDeleted(true);
      a.close();
    }
    std::vector<std::string> keptFields;
    for (uint32_t r = 1; r <= c.before.size(); ++r) keptFields.push_back(unframed(y, kind, r));

    const MergeResult result = y.merge(y.spool({c.incoming}));
    ASSERT_EQ(result.outcome, MergeResult::Outcome::Merged) << result.fault;
    EXPECT_EQ(result.records, 1);

    const std::vector<Found> after = records(y, kind);
    int equal = 0;
    for (size_t r = 0; r < after.size(); ++r) {
      if (after[r].record == carried(c.incoming)) {
        ++equal;
        EXPECT_FALSE(after[r].marked);
      } else {
        // A record of another key is as it was.
        ASSERT_LT(r, c.before.size());
        EXPECT_TRUE(after[r].record == carried(c.before[r].record));
      }
      if (r < c.before.size()) EXPECT_EQ(unframed(y, kind, static_cast<uint32_t>(r + 1)), keptFields[r]);
    }
    EXPECT_EQ(equal, 1);
    const bool sameKeyBefore = after.size() == c.before.size();
    EXPECT_EQ(result.appended, sameKeyBefore ? 0 : 1);
  }
}

TEST(SpoolMerge, MergedTwiceAddsNothing) {
  MergeYard y;
  std::vector<FrameRecord> all;
  for (const MergeCase& c : mergeCases()) all.push_back(c.incoming);
  const std::string path = y.spool(all);
  ASSERT_EQ(y.merge(path).outcome, MergeResult::Outcome::Merged);
  const auto once = y.everyTable();
  const MergeResult again = y.merge(path);
  ASSERT_EQ(again.outcome, MergeResult::Outcome::Merged) << again.fault;
  EXPECT_EQ(again.appended, 0);
  EXPECT_EQ(y.everyTable(), once);
}

TEST(SpoolMerge, AnIncompleteOrDamagedSpoolMergesNothing) {
  struct Case {
    const char* name;
    bool complete;
    std::string damage;  // appended to the spool's bytes after it was written
    MergeResult::Outcome outcome;
  };
  const Case cases[] = {
      {"incomplete", false, "", MergeResult::Outcome::Incomplete},
      // A frame whose bytes changed in the spool no longer matches its checksum.
      {"damaged frame", true, "corrupt", MergeResult::Outcome::Unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MergeYard y;
    const std::string path = y.spool({sampleWeighing(1), sampleDocument(7)}, c.complete);
    if (!c.damage.empty()) {
      std::string bytes = testsupport::readFile(path);
      bytes[bytes.find("R1")] = 'X';  // inside the second line's frame
      testsupport::writeFile(path, bytes);
    }
    const auto before = y.everyTable();
    const MergeResult result = y.merge(path);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.records, 0);
    EXPECT_EQ(y.everyTable(), before);
    EXPECT_EQ(y.rt.vars().find("CLASTAC")->asDate(), day(1, 3));
    EXPECT_TRUE(y.actives.empty());
  }
}

TEST(SpoolMerge, MovesTheRecalculationBackToTheEarliestRecord) {
  MergeYard y;
  FrameRecord late = sampleDocument(7), early = changed(sampleDayRecord(), "DATE", Value::date(day(9)));
  late.set("DATE", Value::date(day(20)));
  const accounts::RecalculationStart shared(y.dir.path());
  shared.closed(day(1, 2), day(1, 2));
  ASSERT_EQ(y.merge(y.spool({late, early})).outcome, MergeResult::Outcome::Merged);
  EXPECT_EQ(y.rt.vars().find("CLASTAC")->asDate(), day(9));
  EXPECT_EQ(y.actives, std::vector<xbase::JulianDay>{day(9)});
  EXPECT_EQ(shared.read().day, day(9));
  const Value* pending = y.rt.vars().find("CNEEDCALC");
  ASSERT_TRUE(pending);
  EXPECT_TRUE(pending->asLogical());
}

}  // namespace
}  // namespace transfer::test
