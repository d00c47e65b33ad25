// A fault hook for crash tests: the process stops (_exit(9)) at its k-th write. With a power cut,
// every file of the folder and of its subfolders first goes back to what its last sync made
// durable: a file as it stood when the hook was installed when it was never synced since, the
// renamed file as it was renamed, a removed one back in place until its folder was synced.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/fault_hook.h"

namespace testsupport {

class StopAt : public platform::FaultHook {
 public:
  StopAt(const std::string& folder, uint64_t k, bool powerCut);
  platform::IoFault check(platform::IoOp op, const std::string& path) override;
  void synced(platform::SyncScope scope, const std::string& path, uint64_t device) override;

 private:
  uint64_t k_, writes_ = 0;
  bool powerCut_;
  std::map<std::string, std::string> durable_;
  std::string renamed_;
};

}  // namespace testsupport
