// Injected I/O faults. Every write, sync, read, rename and removal of platform::File and of the
// file helpers asks the installed hook first (and every whole-file lock tells it), so a test can
// make the Nth such operation fail the way
// a full disk or a failing drive would, and then check what the layers above made of it. The
// hook is also told of every sync once its system call has succeeded, so a test sees what
// really reached stable storage, not only what was asked for. No hook is installed in the
// program; tests install one for their own duration.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Lock: a whole-file lock is about to be tried, the file already open (a test may let another
// process act in between; a fault given for it is ignored). Create: a file is about to be created
// (or opened, made when missing); a fault refuses the creation the way a full or write-protected
// medium would, nothing made. Remove: a file is about to be removed.
enum class IoOp { Read, Write, Sync, Rename, Lock, Remove, Create };
enum class IoFault {
  None,
  ShortWrite,  // part of the data is written, then the disk is full
  NoSpace,     // ENOSPC, nothing written
  IoError,     // EIO
  ReadOnly,    // EROFS: a write-protected medium
};

// What a sync that succeeded made durable: the data of one file or folder (fdatasync, fsync of
// a folder), or of every file on one filesystem (syncfs; path names the file it was called on).
enum class SyncScope { File, Filesystem };

class FaultHook {
 public:
  virtual ~FaultHook() = default;
  virtual IoFault check(IoOp op, const std::string& path) = 0;
  // Told after a sync's system call succeeded; device is the filesystem's id (st_dev, or what
  // deviceOf made of it). A joint sync tells from several threads, never two at once.
  virtual void synced(SyncScope /*scope*/, const std::string& /*path*/, uint64_t /*device*/) {}
  // The filesystem a file of a joint sync is taken to be on. A test may place files on
  // filesystems of its own to see how a joint sync groups them.
  virtual uint64_t deviceOf(const std::string& /*path*/, uint64_t device) { return device; }
};

// Installs the hook (nullptr removes it). Not thread-safe: tests install it before the work.
void setFaultHook(FaultHook* hook);
// The fault the installed hook decides for the operation; None without a hook.
IoFault injectedFault(IoOp op, const std::string& path);
// Whether a hook is installed (the file layer asks for device ids only then).
bool faultHookInstalled();
// Tells the installed hook of a sync that succeeded.
void reportSynced(SyncScope scope, const std::string& path, uint64_t device);
// The device the installed hook takes the file to be on (device without a hook).
uint64_t hookedDevice(const std::string& path, uint64_t device);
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
