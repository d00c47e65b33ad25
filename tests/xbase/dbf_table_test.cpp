/*
 * Exercises DbfTable end to end: the static create writes an empty table from field definitions,
 * open attaches in exclusive or shared mode, appendBlank adds a record, put writes fields, commit
 * stores them, and goTo, get and raw read them back. The tests also cover shared-mode locking,
 * tables and header bytes from another runtime, damaged files that must be refused unchanged, pack
 * and zap, and a header date taken from an injected clock. Errors arrive as Error exceptions whose
 * info() carries a generic code, a description and the file name.
 */
#include "xbase/dbf_table.h"

#include <gtest/gtest.h>

#include "storage/catalogue.h"
#include "storage/sample_yard.h"
#include "support/test_support.h"
#include "xbase/codepage.h"
#include "xbase/error.h"

namespace {

using namespace xbase;
using testsupport::TempDir;

// One field of each supported type. WIDE is 300 characters, more than one byte can hold, so the
// check on fields()[1].len shows that width survives the header. AMOUNT has 2 decimals and QTY has
// none.
std::vector<FieldDef> mixedFields() {
  return {{"NAME", 'C', 12, 0}, {"WIDE", 'C', 300, 0}, {"QTY", 'N', 6, 0},
          {"AMOUNT", 'N', 12, 2}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}};
}

TEST(DbfTable, EveryFieldTypeRoundTrips) {
  TempDir dir;
  const std::string path = dir.file("mixed.dbf");
  DbfTable::create(path, mixedFields());
  struct Row {
    std::string name;
    double qty, amount;
    JulianDay day;
    bool ok;
    // The bytes QTY should hold, right-aligned in its 6 columns. 1234567 needs 7 digits, so it is
    // written as six stars.
    std::string qtyText;
  } rows[] = {
      {"\xca\xc1\xaa\xd2\xc2", 12345, -18765.44, julianFromYmd(2023, 11, 1), true, " 12345"},
      {"", 0, 0, kEmptyDate, false, "     0"},
      {"a name longer than twelve", 1234567, 0.005, julianFromYmd(2000, 2, 29), true, "******"},
  };
  {
    // The table is opened exclusive, so the puts below need no record lock.
    DbfTable t;
    ASSERT_EQ(t.open(path, OpenMode::Exclusive), OpenResult::Opened);
    for (const Row& r : rows) {
      ASSERT_TRUE(t.appendBlank());
      t.put(0, Value::text(r.name));
      // 290 'w's followed by "end" is 293 characters, so the 300-wide field ends in 7 blanks. The
      // read-back at offset 287 sees the last three 'w's and then "end".
      t.put(1, Value::text(std::string(290, 'w') + "end"));
      t.put(2, Value::number(r.qty));
      t.put(3, Value::number(r.amount));
      t.put(4, Value::date(r.day));
      t.put(5, Value::logical(r.ok));
    }
    // A single durable commit after all three appends; the reopen below reads only what it stored.
    t.commit(Durability::Durable);
  }
  DbfTable t;
  ASSERT_EQ(t.open(path, OpenMode::Shared), OpenResult::Opened);
  ASSERT_EQ(t.recCount(), 3u);
  ASSERT_EQ(t.fields()[1].len, 300);
  for (uint32_t i = 0; i < 3; ++i) {
    const Row& r = rows[i];
    ASSERT_TRUE(t.goTo(i + 1));
    // Character fields come back padded with blanks to 12 and cut at 12. The empty name reads as
    // 12 blanks and the long name as its first 12 characters.
    EXPECT_EQ(t.get(0).asText(), (r.name + std::string(12, ' ')).substr(0, 12));
    EXPECT_EQ(t.get(1).asText().substr(287, 6), "wwwend");
    EXPECT_EQ(t.raw(2), r.qtyText);
    EXPECT_EQ(t.get(3).width(), 12);
    EXPECT_EQ(t.get(3).decimals(), 2);
    // 0.005 stored with 2 decimals reads back as 0.01, so the third row expects the rounded value
    // instead of what was written.
    EXPECT_DOUBLE_EQ(t.get(3).asNumber(), i == 2 ? 0.01 : r.amount);
    // kEmptyDate round-trips as the empty date, not as some other day.
    EXPECT_EQ(t.get(4).asDate(), r.day);
    EXPECT_EQ(t.get(5).asLogical(), r.ok);
  }
  // After the loop the cursor is on record 3, whose date is stored as its YYYYMMDD digits.
  EXPECT_EQ(t.raw(4), "20000229");
  // A value of the wrong type is refused as such (the record is locked, so that is the only
  // fault), and the field keeps its value.
  ASSERT_TRUE(t.lockRecord(t.recNo()));
  // Text, logical and date values are each offered to the numeric QTY field.
  for (const Value& wrong : {Value::text("x"), Value::logical(true), Value::date(julianFromYmd(2024, 1, 1))}) {
    try {
      t.put(2, wrong);
      ADD_FAILURE() << "accepted " << wrong.typeLetter();
    } catch (const Error& e) {
      EXPECT_EQ(e.info().genCode, kErrDataType) << wrong.typeLetter();
    }
  }
  // The stars from the overflowing number are still there, so a refused put wrote nothing.
  EXPECT_EQ(t.raw(2), rows[2].qtyText);
  t.unlockAll();
}

TEST(DbfTable, SharedRecordsChangeOnlyUnderLock) {
  TempDir dir;
  const std::string path = dir.file("t.dbf");
  DbfTable::create(path, mixedFields());
  DbfTable t;
  t.open(path, OpenMode::Shared);
  ASSERT_TRUE(t.appendBlank());
  // In shared mode appendBlank leaves the new record locked, which is what lets this first put
  // through.
  t.put(2, Value::number(1));  // the appended record is locked
  t.unlockAll();
  // After unlockAll the same put must throw kErrUnlocked instead of writing.
  try {
    t.put(2, Value::number(2));
    FAIL() << "write without lock accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.info().genCode, kErrUnlocked);
  }
  // Relocking record 1 makes the write legal again, and the committed value reads back.
  ASSERT_TRUE(t.lockRecord(1));
  t.put(2, Value::number(2));
  t.commit(Durability::Durable);
  EXPECT_EQ(t.getNumber(2), 2);
}

TEST(DbfTable, ReadsTablesOfAnotherRuntime) {
  DbfTable t;
  ASSERT_EQ(t.open(testsupport::referenceDir() + "/tables/wdata2.dbf", OpenMode::Shared, true),
            OpenResult::Opened);
  // The reference table holds 500 records in 22 fields.
  EXPECT_EQ(t.recCount(), 500u);
  EXPECT_EQ(t.fields().size(), 22u);
  ASSERT_TRUE(t.goTo(1));
  EXPECT_EQ(t.get(t.fieldIndex("stat")).asText(), "2");
  EXPECT_EQ(t.get(t.fieldIndex("TICKET")).asText(), "000101");
  // The field is stored in code page 874. Only its first 18 bytes after conversion to UTF-8 are
  // compared.
  EXPECT_EQ(cp874ToUtf8(t.get(t.fieldIndex("FMNAME")).asText()).substr(0, 18),
            "\xe0\xb8\xaa\xe0\xb8\xa1\xe0\xb8\x9a\xe0\xb8\xb1\xe0\xb8\x95\xe0\xb8\xb4");
  EXPECT_EQ(t.get(t.fieldIndex("DAYIN")).asDate(), julianFromYmd(2023, 11, 1));
  EXPECT_EQ(t.get(t.fieldIndex("WIN")).asNumber(), 4041);
  EXPECT_EQ(t.get(t.fieldIndex("WOUT")).asNumber(), 12023);
  EXPECT_EQ(t.get(t.fieldIndex("SCALE")).asNumber(), 30);
  EXPECT_FALSE(t.deleted());
  // Record 50 of the reference table carries the deletion flag. Its blank date reads as kEmptyDate
  // and its blank number as 0.
  ASSERT_TRUE(t.goTo(50));
  EXPECT_TRUE(t.deleted());
  EXPECT_EQ(t.get(t.fieldIndex("DAYOUT")).asDate(), kEmptyDate);
  EXPECT_EQ(t.get(t.fieldIndex("WOUT")).asNumber(), 0);
  // Moving past the last record fails, yet the cursor still lands on the phantom record, numbered
  // recCount + 1.
  EXPECT_FALSE(t.goTo(501));
  EXPECT_TRUE(t.atPhantom());
  EXPECT_EQ(t.recNo(), 501u);
}

// A freshly created table with the weighing fields must lay out its header exactly as the
// reference file does.
TEST(DbfTable, WritesTheHeaderLayoutOfOtherRuntimes) {
  TempDir dir;
  DbfTable::create(dir.file("wdata1.dbf"), storage::weighingFields());
  std::string ours = testsupport::readFile(dir.file("wdata1.dbf"));
  std::string theirs = testsupport::readFile(testsupport::referenceDir() + "/tables/wdata2.dbf");
  // The header is 738 bytes. With no records, the file is that header plus one end-of-file byte,
  // 0x1A.
  const size_t headerLength = 738;
  ASSERT_EQ(ours.size(), headerLength + 1);
  EXPECT_EQ(ours.back(), '\x1a');
  // Same bytes but the last-update date and the record count.
  for (size_t i = 0; i < headerLength; ++i) {
    // Bytes 1 to 3 hold the last-update date and bytes 4 to 7 the record count, and these
    // legitimately differ between the two files.
    if ((i >= 1 && i <= 7)) continue;
    ASSERT_EQ(ours[i], theirs[i]) << "header byte " << i;
  }
}

// Each case damages a copy of a valid three-record table in one spot and expects open to throw.
// The message must name the fault, the error must carry the file's path, and the file must keep
// its damaged bytes.
TEST(DbfTable, DamagedOrUnsupportedFilesAreRefusedUntouched) {
  TempDir dir;
  const std::string good = dir.file("good.dbf");
  storage::SampleYard yard;
  yard.records = 3;
  storage::writeSampleWeighings(good, yard);
  const std::string original = testsupport::readFile(good);
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* expect;
  } cases[] = {
      {"short", [](std::string& b) { b.resize(20); }, "too short"},
      {"version", [](std::string& b) { b[0] = '\x30'; }, "unsupported table version 0x30"},
      {"memo", [](std::string& b) { b[0] = '\x83'; }, "memo"},
      {"header length", [](std::string& b) { b[8] = '\xff'; b[9] = '\x7f'; }, "invalid header length"},
      {"record length", [](std::string& b) { b[10] = 5; }, "record length"},
      {"field type", [](std::string& b) { b[32 + 11] = 'M'; }, "unsupported field type M"},
      {"no terminator", [](std::string& b) { b[736] = 'X'; }, "terminator"},
      {"count", [](std::string& b) { b[4] = 100; }, "fewer"},
      {"numeric width", [](std::string& b) { b[32 * 13 + 16] = 0; }, "numeric field WIN"},
  };
  // Offsets in the cases: byte 0 is the version, bytes 8 and 9 are the header length, and byte 10
  // is the low byte of the record length. Byte 4 is the low byte of the count, set to 100 against
  // only 3 records. Each field descriptor is 32 bytes starting at 32, so 32 + 11 is the first
  // field's type and 32 * 13 + 16 is the length of the thirteenth field, WIN.
  for (const auto& c : cases) {
    std::string bytes = original;
    c.damage(bytes);
    const std::string path = dir.file(std::string(c.name) + ".dbf");
    testsupport::writeFile(path, bytes);
    DbfTable t;
    try {
      t.open(path, OpenMode::Exclusive);
      ADD_FAILURE() << c.name << ": damaged table opened";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << c.name << ": " << e.what();
      EXPECT_EQ(e.info().fileName, path);
    }
    // Even an exclusive open that fails must leave the file as it was.
    EXPECT_EQ(testsupport::readFile(path), bytes) << c.name;
  }
  DbfTable missing;
  EXPECT_THROW(missing.open(dir.file("none.dbf"), OpenMode::Shared), Error);
}

TEST(DbfTable, PackAndZap) {
  TempDir dir;
  const std::string path = dir.file("t.dbf");
  DbfTable::create(path, {{"N", 'N', 4, 0}});
  DbfTable t;
  t.open(path, OpenMode::Exclusive);
  for (int i = 1; i <= 6; ++i) {
    t.appendBlank();
    t.put(0, Value::number(i));
    if (i % 2 == 0) t.setDeleted(true);
  }
  std::vector<std::pair<uint32_t, uint32_t>> moves;
  // The callback receives each surviving record's old and new number, in order. With the even
  // records deleted, 1, 3 and 5 become 1, 2 and 3.
  t.pack([&](uint32_t from, uint32_t to) { moves.emplace_back(from, to); });
  EXPECT_EQ(t.recCount(), 3u);
  EXPECT_EQ(moves, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {3, 2}, {5, 3}}));
  for (uint32_t r = 1; r <= 3; ++r) {
    t.goTo(r);
    EXPECT_EQ(t.getNumber(0), 2 * r - 1);
    EXPECT_FALSE(t.deleted());
  }
  t.close();
  std::string bytes = testsupport::readFile(path);
  // The size is a 32-byte header, one 32-byte descriptor, 2 more header bytes, three records of 5
  // bytes (deletion flag plus 4 digits) and the final 0x1A.
  EXPECT_EQ(bytes.size(), 32u + 32 + 2 + 3 * 5 + 1);
  EXPECT_EQ(bytes.back(), '\x1a');
  t.open(path, OpenMode::Exclusive);
  t.zap();
  EXPECT_EQ(t.recCount(), 0u);
  EXPECT_TRUE(t.atPhantom());
  DbfTable shared;
  t.close();
  shared.open(path, OpenMode::Shared);
  // pack on a table opened shared must throw.
  EXPECT_THROW(shared.pack(), Error);
}

// The last-update date comes from the run's clock, as DATE() does, not from the host.
TEST(DbfTable, TheHeaderDateIsTheClocksDay) {
  // The clock is fixed, so the stamped date is known.
  TempDir dir;
  const std::string path = dir.file("d.dbf");
  platform::FakeClock clock({2031, 7, 9, 10, 0, 0});
  DbfTable::create(path, {{"CODE", 'C', 4, 0}}, &clock);
  auto stamped = [&] {
    std::string h = testsupport::readFile(path);
    // The year byte exceeds 127, so it is read unsigned. Byte 1 is the year minus 1900, and bytes
    // 2 and 3 are the month and day.
    return std::vector<int>{static_cast<unsigned char>(h[1]), h[2], h[3]};
  };
  EXPECT_EQ(stamped(), (std::vector<int>{131, 7, 9}));
  for (OpenMode mode : {OpenMode::Exclusive, OpenMode::Shared}) {
    const int year = mode == OpenMode::Exclusive ? 2032 : 2033;
    // Each pass moves the clock to a different year, so the stamp from the previous pass cannot
    // satisfy the check. Both exclusive and shared writes must restamp.
    clock.set({year, 1, 2, 10, 0, 0});
    DbfTable t;
    // The clock is set before open, so the append and close use it.
    t.setClock(&clock);
    t.open(path, mode);
    ASSERT_TRUE(t.appendBlank());
    t.close();
    EXPECT_EQ(stamped(), (std::vector<int>{year - 1900, 1, 2}));
  }
}

}  // namespace
