/*
 * Helpers over the host system: temporary folders removed with their contents, raw reads of table
 * rows and files, key functions, and forked children that talk to the parent over pipes and report
 * their exit status.
 */
#include "support/test_support.h"

#include <climits>

#include <cstring>
#include <cstdio>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

std::vector<std::string> rows(const std::string& path) {
  xbase::DbfTable t;
  t.open(path, xbase::OpenMode::Shared, true);
  std::vector<std::string> out;
  // Records are numbered from 1, and each row holds the raw bytes of one record, recordLength
  // long.
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    out.emplace_back(t.recordData(), t.recordLength());
  }
  return out;
}

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& parent) {
  // mkdtemp replaces the six X's in place with a unique suffix and creates the folder.
  std::string templ = (std::filesystem::path(parent) / "yardscale-XXXXXX").string();
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string secondFilesystem() {
  struct stat tmp {}, shm {};
  const std::string candidate = "/dev/shm";
  // Only /dev/shm is tried, and it qualifies only as a writable folder on a different device from
  // the temp folder; otherwise the result is empty.
  if (::stat(std::filesystem::temp_directory_path().c_str(), &tmp) != 0 || ::stat(candidate.c_str(), &shm) != 0 ||
      !S_ISDIR(shm.st_mode) || shm.st_dev == tmp.st_dev || ::access(candidate.c_str(), W_OK) != 0)
    return {};
  return candidate;
}

std::string referenceDir() { return YARDSCALE_REFERENCE_DIR; }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

xbase::KeyFunction concatKey(std::vector<std::string> fields) {
  // Field positions are looked up on the first call and reused, so every area keyed later must
  // have the same layout.
  return [fields, indexes = std::vector<int>()](xbase::WorkArea& area, std::string& out) mutable {
    if (indexes.empty())
      for (const auto& f : fields) indexes.push_back(area.table().fieldIndex(f));
    for (int i : indexes) out.append(area.table().raw(i));
  };
}

namespace {
pid_t startChild(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // The child exits with the body's result, or 3 when it throws.
    int code = 1;
    try {
      code = body();
    } catch (...) {
      code = 3;
    }
    ::_exit(code);
  }
  return pid;
}
int exitStatusOf(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that did not exit normally, such as one killed by a signal, reports 128.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
}  // namespace

int runChild(const std::function<int()>& body) { return exitStatusOf(startChild(body)); }

std::vector<int> runChildrenAtOnce(int count, const std::function<int(int)>& body,
                                   const std::function<void()>& meanwhile) {
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) children.push_back(startChild([&body, i] { return body(i); }));
  // meanwhile runs while the children run; they are then reaped in start order.
  if (meanwhile) meanwhile();
  std::vector<int> statuses;
  for (pid_t pid : children) statuses.push_back(exitStatusOf(pid));
  return statuses;
}

Pipe::Pipe() {
  if (::pipe(fds_) != 0) throw std::runtime_error("pipe failed");
}

Pipe::~Pipe() {
  ::close(fds_[0]);
  ::close(fds_[1]);
}

void Pipe::send(char c) {
  if (::write(fds_[1], &c, 1) != 1) throw std::runtime_error("pipe write failed");
}

void Pipe::send(const std::string& text) {
  // Writes of at most PIPE_BUF bytes are atomic, so messages from several processes do not
  // interleave.
  if (text.size() > PIPE_BUF) throw std::runtime_error("pipe message too long to be written whole");
  if (::write(fds_[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("pipe write failed");
}

char Pipe::receive() {
  char c = 0;
  if (::read(fds_[0], &c, 1) != 1) throw std::runtime_error("pipe read failed");
  return c;
}

bool Pipe::ready() const {
  pollfd waiting{fds_[0], POLLIN, 0};
  return ::poll(&waiting, 1, 0) == 1;
}

void numberedKey(uint32_t recno, char* out) {
  char buf[16];
  // At least four digits are formatted and only the first four are copied: 7 gives "0007", and
  // 12345 gives "1234".
  std::snprintf(buf, sizeof buf, "%04u", recno);
  std::memcpy(out, buf, 4);
}

}  // namespace testsupport
