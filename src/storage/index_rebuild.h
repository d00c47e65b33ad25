// File maintenance: the records marked as deleted are removed for good and every index file is
// built anew, in four groups the operator ticks (1 weighings, 2 deposits and withdrawals, 3 stock,
// audit trail and day records, 4 code tables). Each table is opened exclusively once (5 seconds),
// packed once and all its indexes rebuilt, through the table replacement (table_replacement.h):
// a table without marked records is not rewritten. A table missing or in use by another station is
// told once and its files stay as they are; the run goes on with the next table. After each table
// a short 800 Hz tone. A Cancel of the operator stops the run after the table under way.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/sound.h"
#include "storage/catalogue.h"
#include "storage/table_access.h"

namespace storage {

// One table of the rebuild with the index files it gets.
struct RebuildTable {
  int group;                     // 1-4
  std::string folderGlobal;      // CDRV1 or CDRV2
  std::string name;              // as messages show it
  std::vector<IndexDef> indexes;
};

// The rebuild's tables in their order: WDATA1-WDATA6, MONEY1, MONEY2, STOCK, AUDIT, STATUS, FARMER,
// COMPANY, PRODUCT, EMPLOYEE, REPLIST (28 index files).
const std::vector<RebuildTable>& rebuildTables();

struct RebuildResult {
  enum class State { Done, NotSelected, Missing, InUse, Failed, Cancelled };
  std::string table;
  State state = State::NotSelected;
  uint32_t removed = 0;  // marked records removed
  uint32_t records = 0;  // records kept
  std::string fault;     // Failed: the file and the fault
};

// Groups ticked, index 0 for group 1.
using RebuildGroups = std::array<bool, 4>;

class IndexRebuild {
 public:
  // status receives the text of the dialog's status line ("แฟ้ม WDATA1"), code page 874.
  IndexRebuild(xbase::Runtime& rt, TableAccess& access, common::OperatorInterface& ui, platform::Sound& sound,
               std::function<void(const std::string&)> status = {})
      : rt_(rt), access_(access), ui_(ui), sound_(sound), status_(std::move(status)) {}

  // FGINDEX2: every table of the ticked groups in order; a result for every table of the list.
  std::vector<RebuildResult> FGINDEX2(const RebuildGroups& groups);
  // FINDEX: one table; nothing (NotSelected) unless selected. Closes every table first.
  RebuildResult FINDEX(bool selected, const RebuildTable& table);

  static constexpr int kOpenSeconds = 5;
  static constexpr int kToneHertz = 800;
  static constexpr int kToneMs = 100;

 private:
  RebuildResult rebuild(const RebuildTable& table);

  xbase::Runtime& rt_;
  TableAccess& access_;
  common::OperatorInterface& ui_;
  platform::Sound& sound_;
  std::function<void(const std::string&)> status_;
};

}  // namespace storage
