// Injected I/O faults. Every write, sync, read and rename of platform::File and of the file
// helpers asks the installed hook first, so a test can make the Nth such operation fail the way
// a full disk or a failing drive would, and then check what the layers above made of it. No
// hook is installed in the program; tests install one for their own duration.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class IoOp { Read, Write, Sync, Rename };
enum class IoFault {
  None,
  ShortWrite,  // part of the data is written, then the disk is full
  NoSpace,     // ENOSPC, nothing written
  IoError,     // EIO
};

class FaultHook {
 public:
  virtual ~FaultHook() = default;
  virtual IoFault check(IoOp op, const std::string& path) = 0;
};

// Installs the hook (nullptr removes it). Not thread-safe: tests install it before the work.
void setFaultHook(FaultHook* hook);
// The fault the installed hook decides for the operation; None without a hook.
IoFault injectedFault(IoOp op, const std::string& path);
// The errno that stands for a fault.
int faultErrno(IoFault fault);

// Fails the nth operation of one kind (counted from 1 since installation) whose path contains
// pathPart (any path when empty), and every later one when sticky.
class FailNth : public FaultHook {
 public:
  FailNth(IoOp op, uint64_t nth, IoFault fault, std::string pathPart = {}, bool sticky = false)
      : op_(op), nth_(nth), fault_(fault), pathPart_(std::move(pathPart)), sticky_(sticky) {}
  IoFault check(IoOp op, const std::string& path) override;
  uint64_t seen() const { return seen_; }
  bool fired() const { return fired_; }

 private:
  IoOp op_;
  uint64_t nth_;
  IoFault fault_;
  std::string pathPart_;
  bool sticky_;
  uint64_t seen_ = 0;
  bool fired_ = false;
};

// Installs a hook for the lifetime of the scope.
class ScopedFaultHook {
 public:
  explicit ScopedFaultHook(FaultHook& hook) { setFaultHook(&hook); }
  ~ScopedFaultHook() { setFaultHook(nullptr); }
  ScopedFaultHook(const ScopedFaultHook&) = delete;
  ScopedFaultHook& operator=(const ScopedFaultHook&) = delete;
};

}  // namespace platform
