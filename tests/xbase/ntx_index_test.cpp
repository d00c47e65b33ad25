#include "xbase/ntx_index.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include <map>
#include <random>
#include <set>

#include "platform/fault_hook.h"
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

// Stops the process at the k-th write to one file.
class StopAtWrite : public platform::FaultHook {
 public:
  StopAtWrite(uint64_t k, std::string path) : k_(k), path_(std::move(path)) {}
  platform::IoFault check(platform::IoOp op, const std::string& path) override {
    if (op == platform::IoOp::Write && path == path_ && ++writes_ == k_) ::_exit(9);
    return platform::IoFault::None;
  }

 private:
  uint64_t k_, writes_ = 0;
  std::string path_;
};

// Every change of a small-paged index (eight keys a page, so that changes split pages, borrow,
// merge and move the root), cut short at each of its writes. A stop (in a child process) leaves
// the tree before the change or the tree after it, and later changes go on from there; a full
// disk fails the change, leaves the tree before it, and the same index makes the change once
// there is room again.
TEST(NtxIndex, AChangeCutShortLeavesTheOldTreeOrTheNew) {
  TempDir dir;
  const std::string current = dir.file("current.ntx"), trial = dir.file("trial.ntx");
  constexpr uint16_t kKeySize = 100;
  using Model = std::map<uint32_t, std::string>;  // record -> key, records 1..n
  std::mt19937 rng(11);
  auto randomKey = [&] {
    std::string k(kKeySize, ' ');
    for (size_t i = 0; i < 3; ++i) k[i] = static_cast<char>('A' + rng() % 8);
    return k;
  };
  auto keysOfModel = [](const Model& m) {
    return [&m](uint32_t r, char* out) { std::memcpy(out, m.at(r).data(), kKeySize); };
  };
  auto sound = [&](const std::string& path, const Model& m) {
    NtxIndex ix;
    ix.open(path, true);
    return ix.verify(static_cast<uint32_t>(m.size()), keysOfModel(m)).empty();
  };
  // A change: an append (no old key) or a key change.
  struct Change {
    uint32_t recno;
    std::string oldKey, newKey;
  };
  auto apply = [](NtxIndex& ix, const Change& c) {
    if (c.oldKey.empty()) ix.insert(c.newKey, c.recno);
    else ix.replace(c.oldKey, c.newKey, c.recno);
  };
  auto copy = [&] { std::filesystem::copy_file(current, trial, std::filesystem::copy_options::overwrite_existing); };

  Model model;
  for (uint32_t r = 1; r <= 70; ++r) model[r] = randomKey();
  NtxIndex::build(current, "K", kKeySize, 70, keysOfModel(model));
  {
    NtxIndex ix;
    ix.open(current, true);
    ASSERT_EQ(ix.maxItems(), 8);
  }
  const std::string later(kKeySize, 'Z');
  int stops = 0;
  for (int step = 0; step < 30; ++step) {
    SCOPED_TRACE("change " + std::to_string(step));
    const uint32_t n = static_cast<uint32_t>(model.size());
    Change c;
    if (rng() % 3 == 0) {
      c = Change{n + 1, "", randomKey()};
    } else {
      const uint32_t r = 1 + static_cast<uint32_t>(rng() % n);
      c = Change{r, model[r], randomKey()};
    }
    Model after = model;
    after[c.recno] = c.newKey;
    Model afterLater = after;
    afterLater[static_cast<uint32_t>(after.size()) + 1] = later;
    uint64_t writes = 0;
    for (uint64_t k = 1;; ++k) {
      copy();
      const int status = testsupport::runChild([&] {
        NtxIndex ix;
        ix.open(trial, true);
        StopAtWrite hook(k, trial);
        platform::ScopedFaultHook installed(hook);
        apply(ix, c);
        return 0;
      });
      if (status == 0) {
        ASSERT_TRUE(sound(trial, after));
        break;
      }
      ASSERT_EQ(status, 9) << "write " << k;
      ++writes;
      ++stops;
      const bool before = sound(trial, model);
      ASSERT_TRUE(before || sound(trial, after)) << "stopped at write " << k;
      NtxIndex ix;
      ix.open(trial, true);
      if (before) apply(ix, c);
      ix.insert(later, static_cast<uint32_t>(after.size()) + 1);
      ix.close();
      ASSERT_TRUE(sound(trial, afterLater)) << "stopped at write " << k;
    }
    for (uint64_t k = 1; k <= writes; ++k) {
      copy();
      NtxIndex ix;
      ix.open(trial, true);
      {
        platform::FailNth full(platform::IoOp::Write, k, platform::IoFault::NoSpace, trial, true);
        platform::ScopedFaultHook installed(full);
        EXPECT_ANY_THROW(apply(ix, c)) << "disk full at write " << k;
      }
      ASSERT_TRUE(sound(trial, model)) << "disk full at write " << k;
      apply(ix, c);
      ix.insert(later, static_cast<uint32_t>(after.size()) + 1);
      ix.close();
      ASSERT_TRUE(sound(trial, afterLater)) << "disk full at write " << k;
    }
    NtxIndex ix;
    ix.open(current, true);
    apply(ix, c);
    model = after;
  }
  EXPECT_GT(stops, 100);
}

}  // namespace
