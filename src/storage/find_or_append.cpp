#include "storage/find_or_append.h"

namespace storage {

FoundOrAppended findOrAppend(TableAccess& access, xbase::WorkArea& area, const std::string& key,
                             const std::function<void()>& fill, const std::function<bool()>& commit) {
  if (area.seek(key)) return FoundOrAppended::Found;
  // Seek and append again under the table's lock: another station may be creating it now.
  if (!access.FIL_LOCK(0)) return FoundOrAppended::Failed;
  FoundOrAppended result = FoundOrAppended::Found;
  if (!area.seek(key)) {
    result = FoundOrAppended::Failed;
    if (access.ADD_REC(0)) {
      fill();
      if (commit()) result = FoundOrAppended::Appended;
    }
  }
  area.unlock();
  if (result == FoundOrAppended::Failed) return result;
  return area.seek(key) ? result : FoundOrAppended::Failed;
}

}  // namespace storage
