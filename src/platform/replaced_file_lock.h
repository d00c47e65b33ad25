// An exclusive lock of a small file that its writers replace through a rename (a temporary file
// renamed over it), so that read-modify-writes of it by several processes follow one another.
// The lock is a whole-file lock of the file itself: a holder that was waiting while another
// replaced the file finds that the path names a new file, and locks that one instead. A missing
// file is created empty to be locked; the holder that created it removes it again when it
// cannot write it after all (removeIfCreated), so no empty file is left behind.
#pragma once

#include <string>

namespace platform {

class ReplacedFileLock {
 public:
  ReplacedFileLock() = default;
  ~ReplacedFileLock() { release(); }
  ReplacedFileLock(const ReplacedFileLock&) = delete;
  ReplacedFileLock& operator=(const ReplacedFileLock&) = delete;

  // Waits without limit for the lock of the file path names. False with errorCode set when the
  // file cannot be opened or created.
  bool acquire(const std::string& path, int& errorCode);
  // Whether this holder made the file (it was missing).
  bool created() const { return created_; }
  // Removes the file when this holder made it and it is still the one the path names.
  void removeIfCreated();
  void release();

 private:
  int fd_ = -1;
  bool created_ = false;
  std::string path_;
};

}  // namespace platform
