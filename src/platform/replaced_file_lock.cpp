/*
 * Implements ReplacedFileLock with flock on a descriptor of the file. After the lock is granted,
 * it checks by device and inode that the path still names that file, and acquire loops until both
 * hold. release closes the descriptor, which drops the lock.
 */
#include "platform/replaced_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {
bool sameFile(int fd, const std::string& path) {
  // True only when both calls succeed and name the same inode on the same device; a missing path
  // gives false.
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}
}  // namespace

bool ReplacedFileLock::acquire(const std::string& path, int& errorCode) {
  release();
  path_ = path;
  while (true) {
    created_ = false;
    // Opens first and creates with O_EXCL only on ENOENT, so only one process can record created_
    // for a given file; EEXIST restarts the loop.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
      created_ = fd >= 0;
      if (fd < 0 && errno == EEXIST) continue;  // made by another meanwhile
    }
    if (fd < 0) {
      errorCode = errno;
      return false;
    }
    int locked = 0;
    // Blocks until the lock is granted, retrying when a signal interrupts the wait.
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      errorCode = errno;
      ::close(fd);
      return false;
    }
    // Another holder replaced (or removed) the file while this one waited: lock the new one.
    if (sameFile(fd, path)) {
      fd_ = fd;
      return true;
    }
    ::close(fd);
  }
}

void ReplacedFileLock::removeIfCreated() {
  // The identity check keeps this from removing a file that another holder has since renamed into
  // place.
  if (fd_ >= 0 && created_ && sameFile(fd_, path_)) ::unlink(path_.c_str());
  created_ = false;
}

void ReplacedFileLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  created_ = false;
}

}  // namespace platform
