// A station killed in the middle of its work: another process appends and changes keys on a
// shared table with three indexes, each change committed durably, and is killed with SIGKILL.
// What it left must open, hold every record it had committed, and have indexes that verify or
// are rebuilt by an exclusive open.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "support/test_support.h"
#include "xbase/workspace.h"

namespace {

using namespace xbase;
using testsupport::concatKey;
using testsupport::TempDir;

struct IndexSpec {
  const char* file;
  std::vector<std::string> fields;
};
const IndexSpec kIndexes[] = {{"c1.ntx", {"CODE"}}, {"c2.ntx", {"WHO", "CODE"}}, {"c3.ntx", {"QTY", "CODE"}}};

void openIndexes(WorkArea& a, const TempDir& dir) {
  for (const IndexSpec& ix : kIndexes) a.openIndex(dir.file(ix.file), concatKey(ix.fields));
}

// Appends records "A<n>" and changes every third earlier one to "B<n>", reporting "recno code"
// on fd after each durable commit, until it is killed.
[[noreturn]] void work(const std::string& table, const TempDir& dir, int fd) {
  Workspace ws;
  WorkArea& a = ws.area(1);
  if (a.use(table, OpenMode::Shared) != OpenResult::Opened) ::_exit(3);
  openIndexes(a, dir);
  auto report = [&](uint32_t recno, const std::string& code) {
    std::string line = std::to_string(recno) + " " + code + "\n";
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(4);
  };
  char code[9];
  for (int n = 1;; ++n) {
    while (!a.append()) {
    }
    std::snprintf(code, sizeof code, "A%07d", n % 10000000);
    a.put("CODE", Value::text(code));
    a.put("WHO", Value::text("K"));
    a.put("QTY", Value::number(n % 97));
    a.commit(Durability::Durable);
    a.unlock();
    report(a.recNo(), code);
    if (n % 3 == 0) {
      const uint32_t r = static_cast<uint32_t>(n / 3);
      a.goTo(r);
      while (!a.lockRecord()) {
      }
      std::snprintf(code, sizeof code, "B%07u", r % 10000000u);
      a.put("CODE", Value::text(code));
      a.commit(Durability::Durable);
      a.unlock();
      report(r, code);
    }
  }
}

TEST(CrashTest, AKilledStationLeavesEveryCommittedRecordAndSoundOrRebuildableIndexes) {
  TempDir dir;
  const std::string table = dir.file("t.dbf");
  DbfTable::create(table, {{"CODE", 'C', 8, 0}, {"WHO", 'C', 2, 0}, {"QTY", 'N', 8, 0}});
  {
    Workspace ws;
    ws.area(1).use(table, OpenMode::Exclusive);
    for (const IndexSpec& ix : kIndexes) ws.area(1).createIndex(dir.file(ix.file), "", concatKey(ix.fields));
  }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // The station's first line is its process id, then a line per durable commit.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::map<uint32_t, std::string> committed;
    const std::vector<int> statuses = testsupport::runChildrenAtOnce(
        1,
        [&](int) {
          ::close(fds[0]);
          const std::string pid = std::to_string(::getpid()) + "\n";
          if (::write(fds[1], pid.data(), pid.size()) != static_cast<ssize_t>(pid.size())) return 4;
          work(table, dir, fds[1]);
        },
        [&] {
          ::close(fds[1]);
          // Read reports until enough were committed, then kill the station mid-work.
          pid_t pid = 0;
          std::string pending;
          size_t lines = 0;
          char buf[4096];
          bool killed = false;
          while (true) {
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            pending.append(buf, static_cast<size_t>(n));
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
              std::istringstream line(pending.substr(0, nl));
              pending.erase(0, nl + 1);
              if (pid == 0) {
                line >> pid;
                continue;
              }
              uint32_t recno;
              std::string code;
              line >> recno >> code;
              committed[recno] = code;
              ++lines;
            }
            if (!killed && pid > 0 && lines >= 150 + 50 * static_cast<size_t>(round)) {
              ::kill(pid, SIGKILL);
              killed = true;
            }
          }
          ::close(fds[0]);
        });
    ASSERT_EQ(statuses, std::vector<int>{128}) << "the station ended by itself";

    // The table opens, its count agrees with the file, and every committed record is there
    // (a change that was written but not yet reported may show too).
    Workspace ws;
    WorkArea& a = ws.area(1);
    ASSERT_EQ(a.use(table, OpenMode::Shared), OpenResult::Opened);
    const uint32_t count = a.recCount();
    const auto size = std::filesystem::file_size(table);
    EXPECT_LE(a.table().headerLength() + uint64_t{count} * a.table().recordLength(), size);
    EXPECT_GE(a.table().headerLength() + uint64_t{count + 1} * a.table().recordLength() + 1, size);
    for (const auto& [recno, code] : committed) {
      ASSERT_LE(recno, count);
      a.goTo(recno);
      const std::string stored = a.get("CODE").asText();
      if (code[0] == 'B') EXPECT_EQ(stored, code) << recno;
      else EXPECT_EQ(stored.substr(1), code.substr(1)) << recno;
    }
    // Each index verifies, or an exclusive open rebuilds it and it verifies then.
    openIndexes(a, dir);
    bool sound = true;
    for (int o = 1; o <= a.orderCount(); ++o) sound = sound && a.index(o).verify(count).empty();
    a.close();
    if (!sound) {
      ASSERT_EQ(a.use(table, OpenMode::Exclusive), OpenResult::Opened);
      for (const IndexSpec& ix : kIndexes) a.createIndex(dir.file(ix.file), "", concatKey(ix.fields));
      a.close();
      ASSERT_EQ(a.use(table, OpenMode::Shared), OpenResult::Opened);
      openIndexes(a, dir);
      for (int o = 1; o <= a.orderCount(); ++o) EXPECT_TRUE(a.index(o).verify(count).empty()) << o;
    }
    a.close();
  }
}

}  // namespace
