#include "platform/fault_hook.h"

#include <cerrno>

namespace platform {

namespace {
FaultHook* installed = nullptr;
}  // namespace

void setFaultHook(FaultHook* hook) { installed = hook; }

IoFault injectedFault(IoOp op, const std::string& path) {
  return installed ? installed->check(op, path) : IoFault::None;
}

int faultErrno(IoFault fault) {
  switch (fault) {
    case IoFault::ShortWrite:
    case IoFault::NoSpace: return ENOSPC;
    case IoFault::IoError: return EIO;
    case IoFault::None: break;
  }
  return 0;
}

IoFault FailNth::check(IoOp op, const std::string& path) {
  if (op != op_ || (!pathPart_.empty() && path.find(pathPart_) == std::string::npos)) return IoFault::None;
  ++seen_;
  if (seen_ == nth_ || (sticky_ && seen_ > nth_)) {
    fired_ = true;
    return fault_;
  }
  return IoFault::None;
}

}  // namespace platform
