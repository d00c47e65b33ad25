/*
 * Tracks written files and renamed-into folders until a sync covers them: check adds each one with
 * its filesystem id from stat or place, and synced drops one file, or everything on the synced
 * filesystem.
 */
#include "support/sync_watch.h"

#include <sys/stat.h>

namespace testsupport {

uint64_t SyncWatch::deviceOf(const std::string& path, uint64_t device) {
  // The first placed part that the path contains wins over the device stat reported.
  for (const auto& [part, id] : placed_)
    if (path.find(part) != std::string::npos) return id;
  return device;
}

void SyncWatch::pending(const std::string& path) {
  struct stat st {};
  const uint64_t device = ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_dev) : 0;
  pending_[path] = deviceOf(path, device);
}

platform::IoFault SyncWatch::check(platform::IoOp op, const std::string& path) {
  if (op == platform::IoOp::Write) {
    pending(path);
    ++written_[path];
  } else if (op == platform::IoOp::Rename) {
    // A rename marks its folder: "a/b" gives "a", "/b" gives "/", and a bare name gives ".".
    const size_t slash = path.find_last_of('/');
    pending(slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash)));
  }
  return platform::IoFault::None;
}

void SyncWatch::synced(platform::SyncScope scope, const std::string& path, uint64_t device) {
  syncs_.push_back(Sync{scope, path, device});
  if (scope == platform::SyncScope::File) {
    pending_.erase(path);
    return;
  }
  for (auto it = pending_.begin(); it != pending_.end();)
    it = it->second == device ? pending_.erase(it) : std::next(it);
}

std::vector<std::string> SyncWatch::unsynced() const {
  std::vector<std::string> out;
  for (const auto& [path, device] : pending_) out.push_back(path);
  return out;
}

}  // namespace testsupport
