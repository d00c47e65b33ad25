/*
 * Keeps the installed hook in one plain pointer and forwards operations to it. Sync reports and
 * device questions go through one mutex, so a hook never hears two at once.
 */
#include "platform/fault_hook.h"

#include <cerrno>
#include <mutex>

namespace platform {

namespace {
FaultHook* installed = nullptr;
// A joint sync tells of its filesystems from the threads that synced them, one at a time.
std::mutex telling;
}  // namespace

void setFaultHook(FaultHook* hook) { installed = hook; }

IoFault injectedFault(IoOp op, const std::string& path) {
  return installed ? installed->check(op, path) : IoFault::None;
}

bool faultHookInstalled() { return installed != nullptr; }

void reportSynced(SyncScope scope, const std::string& path, uint64_t device) {
  std::lock_guard<std::mutex> one(telling);
  if (installed) installed->synced(scope, path, device);
}

uint64_t hookedDevice(const std::string& path, uint64_t device) {
  std::lock_guard<std::mutex> one(telling);
  return installed ? installed->deviceOf(path, device) : device;
}

int faultErrno(IoFault fault) {
  switch (fault) {
    case IoFault::ShortWrite:
    // A short write ends the way a full disk does, so both report ENOSPC.
    case IoFault::NoSpace: return ENOSPC;
    case IoFault::IoError: return EIO;
    case IoFault::ReadOnly: return EROFS;
    case IoFault::None: break;
  }
  return 0;
}

IoFault FailNth::check(IoOp op, const std::string& path) {
  // Operations of another kind, or whose path lacks pathPart, are not counted.
  if (op != op_ || (!pathPart_.empty() && path.find(pathPart_) == std::string::npos)) return IoFault::None;
  ++seen_;
  // With nth 3, the third counted operation fails; when sticky, the fourth and every later one
  // fail too.
  if (seen_ == nth_ || (sticky_ && seen_ > nth_)) {
    fired_ = true;
    return fault_;
  }
  return IoFault::None;
}

}  // namespace platform
