/*
 * Wraps POSIX descriptors for the data files: positional reads and writes that retry when
 * interrupted and throw IoError, whole-file and byte-range locks, syncs, and a read-only memory
 * map. readAt, writeAt, sync, create, renameFile and removeFile ask the fault hook first, and
 * successful syncs are reported back to it. File tracks whether anything was written since its
 * last sync; syncTogether groups several files by filesystem and syncs the groups side by side.
 * Path helpers read a whole file, rename or remove with a folder sync, and replace a file through
 * a synced temporary file beside it.
 */
#include "platform/file.h"
#include "platform/process.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/fault_hook.h"
#include <utility>

namespace platform {

namespace {
// throwIo reports whatever errno holds, so callers set errno first when the failure did not come
// from a system call.
[[noreturn]] void throwIo(const std::string& what, const std::string& path) {
  throw IoError(errno, what, path);
}

// The filesystem an open file is on (0 when it cannot be told).
uint64_t deviceOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_dev) : 0;
}

// The result of a sync system call (result, then errno, as it left them): 0 when it succeeded,
// and the fault hook is told what it made durable; otherwise the errno.
int afterSync(int result, SyncScope scope, const std::string& path, int fd) {
  // errno is read first, before fstat or the hook could change it.
  if (result != 0) return errno;
  // Device ids are looked up only when a hook is installed to hear of them.
  if (faultHookInstalled()) reportSynced(scope, path, hookedDevice(path, deviceOf(fd)));
  return 0;
}

// Throws the fault a test injected for this operation, if any.
void throwInjected(IoOp op, const char* what, const std::string& path) {
  if (IoFault f = injectedFault(op, path); f != IoFault::None) {
    errno = faultErrno(f);
    throwIo(what, path);
  }
}
}  // namespace

File::~File() { close(); }

// The source is left closed, so its destructor neither closes the descriptor nor unmaps.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      map_(std::exchange(other.map_, nullptr)),
      mapLength_(std::exchange(other.mapLength_, 0)),
      error_(other.error_),
      path_(std::move(other.path_)),
      unsynced_(std::exchange(other.unsynced_, false)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The current descriptor and mapping are released before the other's are taken.
    close();
    fd_ = std::exchange(other.fd_, -1);
    map_ = std::exchange(other.map_, nullptr);
    mapLength_ = std::exchange(other.mapLength_, 0);
    error_ = other.error_;
    path_ = std::move(other.path_);
    unsynced_ = std::exchange(other.unsynced_, false);
  }
  return *this;
}

bool File::open(const std::string& path, Access access) {
  close();
  path_ = path;
  // O_CLOEXEC keeps the descriptor out of processes this program starts.
  fd_ = ::open(path.c_str(), (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  error_ = fd_ < 0 ? errno : 0;
  return fd_ >= 0;
}

bool File::create(const std::string& path) {
  close();
  path_ = path;
  // An injected refusal opens nothing: fd_ stays -1 and errorCode gives the fault's errno.
  if (const IoFault fault = injectedFault(IoOp::Create, path); fault != IoFault::None) {
    error_ = faultErrno(fault);
    return false;
  }
  // O_TRUNC empties an existing file; openOrCreate keeps its content.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
  error_ = fd_ < 0 ? errno : 0;
  return fd_ >= 0;
}

bool File::openOrCreate(const std::string& path) {
  close();
  path_ = path;
  if (const IoFault fault = injectedFault(IoOp::Create, path); fault != IoFault::None) {
    error_ = faultErrno(fault);
    return false;
  }
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
  error_ = fd_ < 0 ? errno : 0;
  return fd_ >= 0;
}

void File::close() {
  // The mapping is removed before the descriptor it came from is closed.
  unmap();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Closing does not sync; pending writes are simply no longer tracked.
  unsynced_ = false;
}

bool File::tryFlock(LockKind kind) {
  injectedFault(IoOp::Lock, path_);
  // LOCK_NB makes the call fail at once when another holder conflicts, with error_ set to
  // EWOULDBLOCK.
  int op = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  while (::flock(fd_, op) != 0) {
    if (errno == EINTR) continue;
    error_ = errno;
    return false;
  }
  return true;
}

// False once the name leads to another file (such as after a rename replaced it) or to none, or
// when the descriptor is closed.
bool File::stillAtPath() const {
  struct stat held {}, named {};
  return fd_ >= 0 && ::fstat(fd_, &held) == 0 && ::stat(path_.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool File::tryLockRange(uint64_t offset, uint64_t length, LockKind kind) {
  struct flock fl {};
  fl.l_type = kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  // Open file description locks belong to this open file, not to the process, so two File objects
  // in one process exclude each other; a length of 0 reaches to the end of the file.
  while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    error_ = errno;
    return false;
  }
  return true;
}

void File::unlockRange(uint64_t offset, uint64_t length) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  ::fcntl(fd_, F_OFD_SETLK, &fl);
}

size_t File::readAt(uint64_t offset, void* buffer, size_t length) const {
  // An injected fault throws before any byte is read.
  throwInjected(IoOp::Read, "read", path_);
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < length) {
    ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throwIo("read", path_);
    }
    // At end of file fewer bytes come back: readAt(90, buf, 20) on a 100-byte file returns 10.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void File::writeAt(uint64_t offset, const void* buffer, size_t length) {
  size_t done = 0;
  const auto* in = static_cast<const char*>(buffer);
  if (IoFault f = injectedFault(IoOp::Write, path_); f != IoFault::None) {
    // A short write puts down the first half, 5 of 10 bytes, then throws ENOSPC; a 1-byte write
    // writes nothing.
    if (f == IoFault::ShortWrite && length > 1) {
      ssize_t n = ::pwrite(fd_, in, length / 2, static_cast<off_t>(offset));
      (void)n;
    }
    errno = faultErrno(f);
    throwIo("write", path_);
  }
  while (done < length) {
    ssize_t n = ::pwrite(fd_, in + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throwIo("write", path_);
    }
    // pwrite may write less than asked, so the loop goes on from where it stopped.
    done += static_cast<size_t>(n);
  }
  // Only a fully written range marks the file as needing a sync.
  unsynced_ = true;
}

uint64_t File::size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throwIo("stat", path_);
  return static_cast<uint64_t>(st.st_size);
}

void File::truncate(uint64_t length) {
  // The file is marked before the call, so a failed truncation still counts as unsynced.
  unsynced_ = true;
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) throwIo("truncate", path_);
}

void File::sync() {
  throwInjected(IoOp::Sync, "sync", path_);
  // fdatasync makes the data and size durable without waiting for timestamps.
  if (const int error = afterSync(::fdatasync(fd_), SyncScope::File, path_, fd_)) {
    errno = error;
    throwIo("sync", path_);
  }
  unsynced_ = false;
}

void syncTogether(const std::vector<File*>& files) {
  if (files.size() == 1) return files[0]->sync();
  if (files.empty()) return;
  // Injected faults are decided here, one file after another, before any sync starts.
  for (File* f : files) throwInjected(IoOp::Sync, "sync", f->path_);
  // Files are grouped by filesystem. A group of several is synced by one syncfs(), which commits
  // the journal once for all of them: several times faster than a sync of each. A file alone on
  // its filesystem (or one whose filesystem cannot be told) is synced by itself. The groups are
  // synced side by side.
  struct Group {
    uint64_t device;
    std::vector<File*> members;
  };
  std::vector<Group> groups;
  for (File* f : files) {
    struct stat st {};
    if (::fstat(f->fd_, &st) != 0) {
      // A file whose filesystem cannot be told gets a group of its own with device 0, which is
      // never matched, so it stays alone.
      groups.push_back(Group{0, {f}});
      continue;
    }
    const uint64_t device = hookedDevice(f->path_, static_cast<uint64_t>(st.st_dev));
    auto same = std::find_if(groups.begin(), groups.end(),
                             [&](const Group& g) { return g.device == device && device != 0; });
    if (same == groups.end()) groups.push_back(Group{device, {f}});
    else same->members.push_back(f);
  }
  std::vector<int> errors(groups.size(), 0);
  auto syncGroup = [&](size_t i) {
    const File& first = *groups[i].members[0];
    // Each call writes only its own slot of errors, so the threads need no lock.
    errors[i] = groups[i].members.size() == 1
                    ? afterSync(::fdatasync(first.fd_), SyncScope::File, first.path_, first.fd_)
                    : afterSync(::syncfs(first.fd_), SyncScope::Filesystem, first.path_, first.fd_);
  };
  std::vector<std::thread> helpers;
  // groups holds at least one entry here, since files has two or more.
  helpers.reserve(groups.size() - 1);
  for (size_t i = 1; i < groups.size(); ++i) helpers.emplace_back(syncGroup, i);
  // Group 0 is synced on the calling thread while the helpers do the rest; for example, A and B on
  // one device and C on another give {A, B} by syncfs and {C} by fdatasync on a helper.
  syncGroup(0);
  for (auto& t : helpers) t.join();
  // The files of the groups that were synced are marked before the first failure is thrown.
  for (size_t i = 0; i < groups.size(); ++i)
    if (!errors[i])
      for (File* f : groups[i].members) f->unsynced_ = false;
  // Only the first failing group's error is thrown; later ones are dropped.
  for (size_t i = 0; i < groups.size(); ++i) {
    if (errors[i]) {
      errno = errors[i];
      throwIo("sync", groups[i].members[0]->path_);
    }
  }
}

void File::unmap() {
  if (map_) ::munmap(map_, mapLength_);
  map_ = nullptr;
  mapLength_ = 0;
}

const char* File::mapForReading(uint64_t length) {
  unmap();
  // A closed file or a zero length maps nothing and returns nullptr; an earlier mapping is gone
  // either way.
  if (fd_ < 0 || length == 0) return nullptr;
  // MAP_SHARED from offset 0, so writes through the descriptor show in the mapping.
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) return nullptr;
  map_ = p;
  mapLength_ = length;
  return static_cast<const char*>(p);
}

PathState pathState(const std::string& path, int* errorCode) {
  struct stat st {};
  // Folders, devices and other non-regular files answer Other.
  if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? PathState::File : PathState::Other;
  // ENOTDIR means a component of the path is a file, so the path cannot exist.
  if (errno == ENOENT || errno == ENOTDIR) return PathState::Missing;
  if (errorCode) *errorCode = errno;
  return PathState::Unreadable;
}

bool isFile(const std::string& path) { return !path.empty() && pathState(path) == PathState::File; }

bool readWholeFile(const std::string& path, std::string& data, int& errorCode) {
  File f;
  if (!f.open(path, File::Access::ReadOnly)) {
    errorCode = f.errorCode();
    return false;
  }
  try {
    // Sized from the file, then cut to what was read if the file shrank meanwhile.
    data.resize(f.size());
    data.resize(f.readAt(0, data.data(), data.size()));
  } catch (const std::system_error& e) {
    // Failures thrown as std::system_error become errorCode and false.
    errorCode = e.code().value();
    return false;
  }
  return true;
}

namespace {
void syncFolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // "data/a.dbf" gives "data", "/a.dbf" gives "/", and "a.dbf" gives ".".
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    // Syncing the folder makes the new or removed name durable; a failure here is not reported.
    afterSync(::fsync(fd), SyncScope::File, folder, fd);
    ::close(fd);
  }
}
}  // namespace

bool renameFile(const std::string& from, const std::string& to, int& errorCode) {
  // The fault is asked for the target name.
  if (IoFault f = injectedFault(IoOp::Rename, to); f != IoFault::None) {
    errorCode = faultErrno(f);
    return false;
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    errorCode = errno;
    return false;
  }
  syncFolderOf(to);
  return true;
}

bool removeFile(const std::string& path, int& errorCode) {
  if (IoFault f = injectedFault(IoOp::Remove, path); f != IoFault::None) {
    errorCode = faultErrno(f);
    return false;
  }
  if (::unlink(path.c_str()) != 0) {
    // A file already gone counts as removed, and no folder sync is needed.
    if (errno == ENOENT) return true;
    errorCode = errno;
    return false;
  }
  syncFolderOf(path);
  return true;
}

std::string temporaryNameBeside(const std::string& path) {
  // A name of this process's own: two processes writing one file never share (and truncate)
  // one temporary file, also when they run on two stations of a shared folder.
  static std::atomic<unsigned> made{0};
  // The counter also keeps two temporary files of one process apart.
  return path + "." + hostName() + "." + std::to_string(::getpid()) + "." + std::to_string(++made) + ".tmp";
}

bool writeFileAtomically(const std::string& path, const std::string& data, int& errorCode) {
  const std::string tmp = temporaryNameBeside(path);
  {
    File f;
    if (!f.create(tmp)) {
      errorCode = f.errorCode();
      return false;
    }
    try {
      f.writeAt(0, data.data(), data.size());
      // The data is durable before the rename, so the name never points at unsynced content.
      f.sync();
    } catch (const std::system_error& e) {
      errorCode = e.code().value();
      f.close();
      ::unlink(tmp.c_str());
      return false;
    }
  }
  // rename replaces path in one step, so readers see the old content or the new, never a mix.
  if (!renameFile(tmp, path, errorCode)) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace platform

