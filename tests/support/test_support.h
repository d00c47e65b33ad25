// Helpers shared by the tests: temporary folders, the reference files, key functions that
// concatenate raw fields (the shape of every key the system uses), and child processes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "xbase/work_area.h"

namespace testsupport {

// Each record of the table file, its deletion flag first, as stored.
std::vector<std::string> rows(const std::string& path);

class TempDir {
 public:
  // A new folder in the system's temporary folder, or in parent.
  TempDir();
  explicit TempDir(const std::string& parent);
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A writable folder on another filesystem than the system's temporary folder (/dev/shm when it
// is one), or empty when the machine has none.
std::string secondFilesystem();

// Folder of the reference tables and indexes written by an established xBase runtime.
std::string referenceDir();

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// Key made of the raw contents of the named fields, one after the other. A date field's raw
// contents are its DTOS() text, so "DTOS(DAYIN)+TMIN" is concatKey({"DAYIN", "TMIN"}).
xbase::KeyFunction concatKey(std::vector<std::string> fields);

// An index key source for bulk builds: record r's key is r in four digits ("0007").
void numberedKey(uint32_t recno, char* out);

// Runs body in a child process and returns its exit status (0 for success).
int runChild(const std::function<int()>& body);
// Runs body(0) .. body(count - 1) in as many child processes at once, and meanwhile (when given)
// in this process, and returns the children's exit statuses, in order.
std::vector<int> runChildrenAtOnce(int count, const std::function<int(int)>& body,
                                   const std::function<void()>& meanwhile = {});

// A pipe for handshakes between a parent and its child processes.
class Pipe {
 public:
  Pipe();
  ~Pipe();
  void send(char c);
  // The text in one write: texts of several processes never interleave (up to PIPE_BUF bytes).
  void send(const std::string& text);
  char receive();
  // Whether a character is waiting, without waiting for one.
  bool ready() const;

 private:
  int fds_[2];
};

}  // namespace testsupport
