#include "xbase/ntx_index.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <sstream>

#include <map>
#include <random>
#include <set>

#include "support/test_support.h"
#include "xbase/dbf_table.h"
#include "xbase/error.h"
#include "xbase/workspace.h"

namespace {

using namespace xbase;
using testsupport::TempDir;

// Keys of the reference indexes, as concatenations of raw fields.
const std::map<std::string, std::vector<std::string>> kReferenceKeys = {
    {"wdata2.ntx", {"STAT", "TRUCK"}},
    {"wdata22.ntx", {"DAYIN", "TMIN", "TICKET"}},
    {"wdata23.ntx", {"STAT", "DAYOUT", "TMOUT"}},
};

NtxIndex::KeySource keysOf(DbfTable& table, const std::vector<std::string>& fields) {
  return [&table, fields](uint32_t recno, char* out) {
    table.goTo(recno);
    for (const auto& f : fields) {
      std::string_view v = table.raw(table.fieldIndex(f));
      std::memcpy(out, v.data(), v.size());
      out += v.size();
    }
  };
}

uint32_t le(const std::string& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return v;
}

// Header fields and, page by page, the child, record number and key of every item.
std::vector<std::string> describeIndex(const std::string& b) {
  std::vector<std::string> out;
  out.push_back(b.substr(0, 22 + 256));
  const uint32_t keySize = le(b, 14, 2), maxItems = le(b, 18, 2);
  for (size_t page = 1024; page + 1024 <= b.size(); page += 1024) {
    uint32_t n = le(b, page, 2);
    std::ostringstream d;
    d << "page " << page / 1024 << ":";
    for (uint32_t i = 0; i <= n && i <= maxItems; ++i) {
      size_t item = page + le(b, page + 2 + 2 * i, 2);
      d << " " << le(b, item, 4) / 1024;
      if (i < n) d << "/" << le(b, item + 4, 4) << "/" << b.substr(item + 8, keySize);
    }
    out.push_back(d.str());
  }
  out.push_back("size " + std::to_string(b.size()));
  return out;
}

TEST(NtxIndex, ReferenceIndexesVerifyAgainstTheirRecords) {
  DbfTable table;
  table.open(testsupport::referenceDir() + "/tables/wdata2.dbf", OpenMode::Shared, true);
  for (const auto& [file, fields] : kReferenceKeys) {
    NtxIndex ix;
    ix.open(testsupport::referenceDir() + "/tables/" + file, true, true);
    EXPECT_TRUE(ix.verify(500, keysOf(table, fields)).empty()) << file;
  }
}

TEST(NtxIndex, BulkBuildWritesTheSameFileAsTheOtherRuntime) {
  TempDir dir;
  DbfTable table;
  table.open(testsupport::referenceDir() + "/tables/wdata2.dbf", OpenMode::Shared, true);
  const struct {
    const char* file;
    const char* expression;
  } cases[] = {{"wdata2.ntx", "STAT + TRUCK"},
               {"wdata22.ntx", "DToS( DAYIN ) + TMIN + TICKET"},
               {"wdata23.ntx", "STAT + DToS( DAYOUT ) + TMOUT"}};
  for (const auto& c : cases) {
    const auto& fields = kReferenceKeys.at(c.file);
    uint16_t keySize = 0;
    for (const auto& f : fields) keySize = static_cast<uint16_t>(keySize + table.fields()[table.fieldIndex(f)].len);
    NtxIndex::build(dir.file(c.file), c.expression, keySize, 500, keysOf(table, fields));
    // The other runtime leaves the item-offset tables of reused page buffers permuted, so pages
    // are compared by what they hold: the same pages, in the same places, with the same items.
    EXPECT_EQ(describeIndex(testsupport::readFile(dir.file(c.file))),
              describeIndex(testsupport::readFile(testsupport::referenceDir() + "/tables/" + c.file)))
        << c.file;
  }
}

TEST(NtxIndex, SeeksExactAndSoftInReferenceIndex) {
  NtxIndex ix;
  ix.open(testsupport::referenceDir() + "/tables/wdata22.ntx", true, true);
  bool exact = false;
  ASSERT_TRUE(ix.seek("2023110105:45000115", exact));
  EXPECT_TRUE(exact);
  EXPECT_EQ(ix.recno(), 15u);
  ASSERT_TRUE(ix.seek("20231102", exact));  // a prefix
  EXPECT_TRUE(exact);
  EXPECT_EQ(ix.key().substr(0, 8), "20231102");
  ASSERT_TRUE(ix.seek("2023110105:46", exact));  // between keys: the next greater
  EXPECT_FALSE(exact);
  EXPECT_EQ(ix.key(), "2023110106:07000101");
  ASSERT_TRUE(ix.seek("0", exact));  // before the first key
  EXPECT_FALSE(exact);
  EXPECT_EQ(ix.recno(), 15u);
  EXPECT_FALSE(ix.seek("9", exact));  // after the last key
  EXPECT_FALSE(ix.positioned());
  // Walking the whole order both ways visits every record once.
  std::set<uint32_t> forward, backward;
  for (bool ok = ix.first(); ok; ok = ix.next()) forward.insert(ix.recno());
  for (bool ok = ix.last(); ok; ok = ix.prev()) backward.insert(ix.recno());
  EXPECT_EQ(forward.size(), 500u);
  EXPECT_EQ(backward, forward);
}

// An index under random appends, key changes and deletions stays equal to a sorted model.
TEST(NtxIndex, RandomChangesMatchASortedModel) {
  TempDir dir;
  const std::string path = dir.file("model.ntx");
  std::mt19937 rng(7);
  const uint16_t keySize = 6;
  std::map<uint32_t, std::string> keyOfRecord;
  auto randomKey = [&] {
    std::string k(keySize, ' ');
    for (int i = 0; i < 4; ++i) k[static_cast<size_t>(i)] = static_cast<char>('A' + rng() % 6);  // many duplicates
    return k;
  };
  for (uint32_t r = 1; r <= 300; ++r) keyOfRecord[r] = randomKey();
  NtxIndex::build(path, "K", keySize, 300, [&](uint32_t r, char* out) { std::memcpy(out, keyOfRecord[r].data(), keySize); });
  NtxIndex ix;
  ix.open(path, false);
  uint32_t next = 301;
  for (int round = 0; round < 40; ++round) {
    for (int op = 0; op < 150; ++op) {
      // Appends and key changes; a key change is a removal and an insertion.
      if (rng() % 3 == 0) {
        keyOfRecord[next] = randomKey();
        ix.insert(keyOfRecord[next], next);
        ++next;
      } else {
        auto it = keyOfRecord.begin();
        std::advance(it, rng() % keyOfRecord.size());
        ASSERT_TRUE(ix.remove(it->second, it->first));
        it->second = randomKey();
        ix.insert(it->second, it->first);
      }
    }
    std::vector<std::pair<std::string, uint32_t>> model;
    for (const auto& [r, k] : keyOfRecord) model.emplace_back(k, r);
    std::sort(model.begin(), model.end());
    std::vector<std::pair<std::string, uint32_t>> forward, backward;
    for (bool ok = ix.first(); ok; ok = ix.next()) forward.emplace_back(ix.key(), ix.recno());
    for (bool ok = ix.last(); ok; ok = ix.prev()) backward.emplace_back(ix.key(), ix.recno());
    std::reverse(backward.begin(), backward.end());
    ASSERT_EQ(forward, model) << "round " << round;
    ASSERT_EQ(backward, model) << "round " << round;
    for (size_t i = 0; i < model.size(); i += 1 + model.size() / 20)
      ASSERT_EQ(ix.keyPosition(model[i].first, model[i].second), i + 1) << "round " << round;
    ASSERT_EQ(ix.keyPosition(model.back().first, model.back().second), model.size());
    ASSERT_EQ(ix.keyPosition("ZZZZ  ", 1), 0u);
    ASSERT_TRUE(ix.verify(next - 1, [&](uint32_t r, char* out) { std::memcpy(out, keyOfRecord[r].data(), keySize); }).empty());
  }
  // Delete half, then everything: the tree shrinks back to an empty root.
  std::vector<std::pair<std::string, uint32_t>> rest, walked;
  for (const auto& [r, k] : keyOfRecord) {
    if (r % 2) ASSERT_TRUE(ix.remove(k, r));
    else rest.emplace_back(k, r);
  }
  std::sort(rest.begin(), rest.end());
  for (bool ok = ix.first(); ok; ok = ix.next()) walked.emplace_back(ix.key(), ix.recno());
  EXPECT_EQ(walked, rest);
  for (const auto& [k, r] : rest) ASSERT_TRUE(ix.remove(k, r));
  EXPECT_FALSE(ix.first());
  EXPECT_FALSE(ix.remove("AAAA  ", 1));
  EXPECT_TRUE(ix.verify(0).empty());
  // Freed pages are reused before the file grows.
  const auto sizeBefore = testsupport::readFile(path).size();
  for (uint32_t r = 1; r <= 200; ++r) ix.insert(randomKey(), r);
  EXPECT_EQ(testsupport::readFile(path).size(), sizeBefore);
  EXPECT_TRUE(ix.verify(200).empty());
}

const auto numbered = testsupport::numberedKey;

TEST(NtxIndex, VerifyFindsFaults) {
  TempDir dir;
  const std::string path = dir.file("k.ntx");
  NtxIndex::build(path, "K", 4, 100, numbered);
  NtxIndex ix;
  ix.open(path, false);
  EXPECT_TRUE(ix.verify(100).empty());
  EXPECT_FALSE(ix.verify(101).empty());  // a record without a key
  auto wrong = ix.verify(100, [&](uint32_t r, char* out) { numbered(r == 7 ? 8 : r, out); });
  ASSERT_EQ(wrong.size(), 1u);
  EXPECT_NE(wrong[0].find("record 7"), std::string::npos);
  ix.close();
  // Swap two keys in a leaf: out of order.
  std::string bytes = testsupport::readFile(path);
  const size_t firstItem = 1024 + 2 + 2 * (ix.maxItems() + 1);
  std::swap(bytes[firstItem + 8 + 3], bytes[firstItem + 12 + 8 + 3]);
  testsupport::writeFile(path, bytes);
  ix.open(path, false);
  auto faults = ix.verify(100);
  ASSERT_FALSE(faults.empty());
  EXPECT_NE(faults[0].find("out of order"), std::string::npos);
}

TEST(NtxIndex, RefusesFilesThatAreNotIndexes) {
  TempDir dir;
  testsupport::writeFile(dir.file("short.ntx"), "abc");
  std::string header(2048, '\0');
  header[0] = 9;
  testsupport::writeFile(dir.file("sig.ntx"), header);
  header[0] = 6;
  header[14] = 10;  // key size without matching item size
  testsupport::writeFile(dir.file("size.ntx"), header);
  for (const char* f : {"short.ntx", "sig.ntx", "size.ntx", "missing.ntx"}) {
    NtxIndex ix;
    EXPECT_THROW(ix.open(dir.file(f), true), Error) << f;
  }
}

// Damaged pages pass open() (only the header is read then) and are found as the cursor reaches
// them: every operation ends in an Error naming the file and the page, nothing reads outside a
// page, and nothing is written to the file afterwards.
TEST(NtxIndex, DamagedPagesAreRefusedWhereTheyAreRead) {
  TempDir dir;
  const std::string path = dir.file("k.ntx");
  NtxIndex::build(path, "K", 4, 2000, numbered);
  std::string sound = testsupport::readFile(path);
  auto put16 = [](std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  };
  auto put32 = [&](std::string& b, size_t at, uint32_t v) {
    put16(b, at, static_cast<uint16_t>(v & 0xFFFF));
    put16(b, at + 2, static_cast<uint16_t>(v >> 16));
  };
  auto rd32 = [](const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
                                 static_cast<unsigned char>(b[at + 2]) << 16 | static_cast<unsigned char>(b[at + 3]) << 24);
  };
  const uint32_t root = rd32(sound, 4);
  // Where the root's first item (its leftmost child link) lies within the page.
  auto firstItemAt = [&](const std::string& b) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[root + 2]) | static_cast<unsigned char>(b[root + 3]) << 8);
  };
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"count 0x7FFF", [&](std::string& b) { put16(b, root, 0x7FFF); }},
      {"item offset 0xFFF0", [&](std::string& b) { put16(b, root + 2, 0xFFF0); }},
      {"child past the end", [&](std::string& b) { put32(b, root + firstItemAt(b), 1u << 30); }},
      {"child off a page boundary", [&](std::string& b) { put32(b, root + firstItemAt(b), 1024 + 17); }},
      {"child is the root itself", [&](std::string& b) { put32(b, root + firstItemAt(b), root); }},
  };
  for (const Case& c : cases) {
    std::string bytes = sound;
    c.damage(bytes);
    testsupport::writeFile(path, bytes);
    for (bool shared : {false, true}) {
      NtxIndex ix;
      ix.open(path, shared);
      bool exact = false;
      try {
        ix.seek("0001", exact);
        ix.first();
        while (ix.next()) {
        }
        FAIL() << c.name << ": no error";
      } catch (const Error& e) {
        EXPECT_EQ(e.info().genCode, kErrCorruption) << c.name;
        EXPECT_EQ(e.info().fileName, path) << c.name;
        EXPECT_NE(e.info().description.find("page "), std::string::npos) << c.name << ": " << e.what();
      }
      EXPECT_THROW(ix.insert("9999", 2001), Error) << c.name;
      EXPECT_THROW(ix.remove("0005", 5), Error) << c.name;
      EXPECT_FALSE(ix.verify(2000).empty()) << c.name;
    }
    EXPECT_EQ(testsupport::readFile(path), bytes) << c.name;
  }
}

// Another station that keeps the index lock does not make this one wait without a word: the
// wait ends in an error that may be retried, and succeeds once the lock is free.
TEST(NtxIndex, AWaitForTheIndexLockIsBounded) {
  TempDir dir;
  const std::string path = dir.file("k.ntx");
  NtxIndex::build(path, "K", 4, 10, numbered);
  NtxIndex ix;
  ix.open(path, true);
  ix.setLockWait(std::chrono::milliseconds(30));
  platform::File other;  // another open file description locks like another station
  ASSERT_TRUE(other.open(path, platform::File::Access::ReadWrite));
  ASSERT_TRUE(other.tryLockRange(kLockBase, 1, platform::File::LockKind::Exclusive));
  for (bool write : {false, true}) {
    try {
      if (write) ix.insert("0011", 11);
      else ix.first();
      FAIL() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.info().genCode, kErrLock);
      EXPECT_TRUE(e.info().canRetry);
      EXPECT_EQ(e.info().fileName, path);
    }
  }
  other.unlockRange(kLockBase, 1);
  ASSERT_TRUE(ix.first());
  EXPECT_EQ(ix.recno(), 1u);
  ix.insert("0011", 11);
  EXPECT_TRUE(ix.verify(11).empty());
}

}  // namespace
