#include "support/stop_at.h"

#include <unistd.h>

#include <filesystem>

#include "support/test_support.h"

namespace testsupport {

namespace fs = std::filesystem;

StopAt::StopAt(const std::string& folder, uint64_t k, bool powerCut) : k_(k), powerCut_(powerCut) {
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) durable_[e.path().string()] = readFile(e.path());
}

platform::IoFault StopAt::check(platform::IoOp op, const std::string& path) {
  if (!renamed_.empty()) {  // the rename asked for last time is done by now (and its folder synced)
    durable_[renamed_] = readFile(renamed_);
    renamed_.clear();
  }
  if (op == platform::IoOp::Sync) durable_[path] = readFile(path);
  if (op == platform::IoOp::Rename) renamed_ = path;
  if (op == platform::IoOp::Write && ++writes_ == k_) {
    if (powerCut_)
      for (const auto& [file, bytes] : durable_) writeFile(file, bytes);
    ::_exit(9);
  }
  return platform::IoFault::None;
}

void StopAt::synced(platform::SyncScope, const std::string& path, uint64_t) {
  // A folder synced: what was removed from it (or renamed away) stays away.
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return;
  for (auto it = durable_.begin(); it != durable_.end();) {
    if (fs::path(it->first).parent_path() == fs::path(path) && !fs::exists(it->first, ec)) it = durable_.erase(it);
    else ++it;
  }
}

}  // namespace testsupport
