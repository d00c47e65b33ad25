// A fault hook that injects nothing and watches what reaches stable storage: which files were
// written (and on which filesystem), which folders had an entry renamed into them, and which
// syncs succeeded. What a sync covers is taken from the file layer's report after the system
// call, so a sync that was only asked for, or whose flags were set without a call, covers nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/fault_hook.h"

namespace testsupport {

class SyncWatch : public platform::FaultHook {
 public:
  struct Sync {
    platform::SyncScope scope;
    std::string path;
    uint64_t device;
    bool operator==(const Sync&) const = default;
  };

  platform::IoFault check(platform::IoOp op, const std::string& path) override;
  void synced(platform::SyncScope scope, const std::string& path, uint64_t device) override;
  uint64_t deviceOf(const std::string& path, uint64_t device) override;

  // Files whose path contains pathPart are taken to be on a filesystem of the given id.
  void place(std::string pathPart, uint64_t device) { placed_.emplace_back(std::move(pathPart), device); }
  // The files written, and the folders that had an entry renamed into them, since the last
  // sync that covered them (sorted).
  std::vector<std::string> unsynced() const;
  // The syncs that succeeded, in the order they were told.
  const std::vector<Sync>& syncs() const { return syncs_; }
  // How many files were written since installation.
  size_t filesWritten() const { return written_.size(); }

 private:
  void pending(const std::string& path);

  std::vector<std::pair<std::string, uint64_t>> placed_;
  std::map<std::string, uint64_t> pending_;  // path -> filesystem
  std::map<std::string, int> written_;
  std::vector<Sync> syncs_;
};

}  // namespace testsupport
