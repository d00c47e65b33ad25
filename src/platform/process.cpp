/*
 * Runs and locates other programs, and reports facts about this host. runProcess spawns the
 * program with posix_spawnp, with stdout and stderr on one pipe. It collects the output until the
 * pipe closes, then reaps the child. startProcess checks the program with findProgram and detaches
 * it through a short-lived /bin/sh, which runProcess waits for. The remaining functions wrap
 * gethostname, getpid, /proc/self/exe and uname.
 */
#include "platform/process.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// The returned pointers point into keep's strings, so keep must outlive the vector and stay
// unchanged while it is used; argv[0] is the program as given.
std::vector<char*> argv(const std::string& program, const std::vector<std::string>& args, std::vector<std::string>& keep) {
  keep.clear();
  keep.push_back(program);
  keep.insert(keep.end(), args.begin(), args.end());
  std::vector<char*> v;
  for (auto& s : keep) v.push_back(s.data());
  v.push_back(nullptr);
  return v;
}

}  // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args) {
  ProcessResult r;
  int pipeFds[2];
  // Both ends are close-on-exec: the dup2 actions give the child plain copies as stdout and
  // stderr, while the originals close at exec. If pipe2 fails, started stays false and output
  // stays empty.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  std::vector<std::string> keep;
  auto v = argv(program, args, keep);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, v.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    r.output = program + ": cannot be started";
    return r;
  }
  r.started = true;
  char buffer[4096];
  for (;;) {
    // Reads until end of file, that is, until every process holding the write end has closed it;
    // an error other than EINTR also ends the loop.
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n > 0) r.output.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // A child ended by a signal gives -1.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A program that posix_spawnp could not exec reports 127 from the child.
  if (r.exitCode == 127 && r.output.empty()) r.started = false;
  return r;
}

bool startProcess(const std::string& program, const std::vector<std::string>& args) {
  if (findProgram({program}).empty()) return false;
  // A shell that starts the program in the background and ends at once: the program is then
  // nobody's child here and leaves no zombie. The program and its arguments are the shell's
  // positional parameters, never parsed as shell text.
  std::vector<std::string> shellArgs = {"-c", "\"$0\" \"$@\" </dev/null >/dev/null 2>&1 &", program};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  // The shell's exit code covers only putting the program in the background, so true does not mean
  // the program went on to succeed.
  const ProcessResult r = runProcess("/bin/sh", shellArgs);
  return r.started && r.exitCode == 0;
}

std::string findProgram(const std::vector<std::string>& candidates) {
  const char* path = std::getenv("PATH");
  // Without PATH, the search covers /usr/bin and then /bin.
  const std::string dirs = path ? path : "/usr/bin:/bin";
  for (const std::string& c : candidates) {
    // A name containing a slash is checked as a path itself and not searched for.
    if (c.find('/') != std::string::npos) {
      if (::access(c.c_str(), X_OK) == 0) return c;
      continue;
    }
    size_t start = 0;
    // An empty entry (from "::" or a leading or trailing colon) means ".". Example: "/usr/bin:"
    // checks "/usr/bin/c" and then "./c".
    while (start <= dirs.size()) {
      const size_t end = dirs.find(':', start);
      const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
      const std::string full = (dir.empty() ? "." : dir) + "/" + c;
      struct stat st {};
      // Returns the candidate as given, not the full path; runProcess then relies on
      // posix_spawnp's own PATH search to find it again.
      if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0) return c;
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return {};
}

std::string hostName() {
  char name[256] = {0};
  // One byte less than the buffer is passed, so the zero-filled last byte ends the name even if
  // gethostname truncates it.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return "?";
  return name;
}

int processId() { return static_cast<int>(::getpid()); }

std::string executablePath() {
  char exe[PATH_MAX] = {0};
  // readlink adds no terminating NUL, so the string is built from n.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  return n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
}

SystemVersion systemVersion() {
  struct utsname u {};
  ::uname(&u);
  return {u.sysname, u.release, u.version};
}

}  // namespace platform
