// A file opened for reading and writing, with the lock operations that workstations sharing a
// folder coordinate through: whole-file flock() for shared and exclusive opens, and
// open-file-description byte-range locks (F_OFD_SETLK) for record, append and index locks.
// OFD locks belong to this open file, not to the process, so closing another descriptor of the
// same file never drops them, and two File objects on one path lock against each other exactly
// as two workstations do.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

// An I/O failure of a file: the OS code (code()) and the file's path.
class IoError : public std::system_error {
 public:
  IoError(int code, const std::string& operation, std::string path)
      : std::system_error(code, std::generic_category(), operation + " " + path),
        operation_(operation), path_(std::move(path)) {}
  const std::string& operation() const { return operation_; }
  const std::string& path() const { return path_; }

 private:
  std::string operation_;
  std::string path_;
};

class File {
 public:
  enum class Access { ReadWrite, ReadOnly };
  enum class LockKind { Shared, Exclusive };

  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file. Returns false and sets errorCode() when it cannot be opened.
  bool open(const std::string& path, Access access);
  // Creates the file, replacing any existing one. Returns false on failure.
  bool create(const std::string& path);
  // Opens the file for reading and writing, creating it empty when it is missing, in one step:
  // what another process writes to it meanwhile stays. Returns false and sets errorCode() when it
  // can be neither opened nor created.
  bool openOrCreate(const std::string& path);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  int errorCode() const { return error_; }

  // Whole-file lock for the open mode; never blocks. False when another holder refuses it.
  bool tryFlock(LockKind kind);
  // Whether the path this file was opened by still names this file (not one renamed over it
  // since, nor nothing).
  bool stillAtPath() const;

  // Byte-range locks; never block. False when another open file holds a conflicting lock.
  bool tryLockRange(uint64_t offset, uint64_t length, LockKind kind);
  void unlockRange(uint64_t offset, uint64_t length);

  // Positional I/O. readAt returns the number of bytes read (short at end of file); both throw
  // std::system_error on an I/O failure (also an injected one, see fault_hook.h).
  size_t readAt(uint64_t offset, void* buffer, size_t length) const;
  void writeAt(uint64_t offset, const void* buffer, size_t length);
  uint64_t size() const;
  void truncate(uint64_t length);
  // Puts written data on stable storage (and tells the fault hook, see fault_hook.h).
  void sync();
  // Whether anything was written since the last sync.
  bool needsSync() const { return unsynced_; }

  // A read-only view of the first length bytes of the file (nullptr when it cannot be mapped).
  // On one host the view shows what any process writes at once. The view is replaced by the
  // next call and dropped by close().
  const char* mapForReading(uint64_t length);
  uint64_t mappedLength() const { return mapLength_; }
  const char* mappedData() const { return static_cast<const char*>(map_); }

 private:
  void unmap();

  int fd_ = -1;
  void* map_ = nullptr;
  uint64_t mapLength_ = 0;
  int error_ = 0;
  std::string path_;
  bool unsynced_ = false;

  friend void syncTogether(const std::vector<File*>& files);
};

// Syncs the files at once and returns when all are on stable storage: the files of each
// filesystem by one syncfs() (one journal commit for all of them), a file alone on its
// filesystem by itself, the filesystems side by side. Throws IoError for the first failure;
// the files of the filesystems that were synced are marked synced all the same.
void syncTogether(const std::vector<File*>& files);

// What a query of a path found.
enum class PathState { File, Missing, Other, Unreadable };
// A regular file, nothing there (ENOENT, ENOTDIR), something else, or a failure to look
// (permission, I/O); errorCode receives errno for Unreadable.
PathState pathState(const std::string& path, int* errorCode = nullptr);
bool isFile(const std::string& path);

// Reads a whole file. False with errorCode set when it cannot be read (ENOENT for a missing
// file).
bool readWholeFile(const std::string& path, std::string& data, int& errorCode);
// A name in path's folder for a file that becomes path once complete (path with this process's
// id and a count added), never given twice by one process.
std::string temporaryNameBeside(const std::string& path);
// Replaces path by data through a synced temporary file and a rename, so that the old
// contents stay whole if anything fails. False with errorCode set on failure.
bool writeFileAtomically(const std::string& path, const std::string& data, int& errorCode);
// rename() with the fault hook; the folder is synced afterwards. False with errorCode set.
bool renameFile(const std::string& from, const std::string& to, int& errorCode);
// Removes the file (a missing one is no failure); the folder is synced afterwards, so that the
// removal is durable before what follows. False with errorCode set.
bool removeFile(const std::string& path, int& errorCode);

}  // namespace platform
