// Starting other programs: the desktop's text editor and calculator, and the system's own tools
// (timedatectl for the date). Arguments are passed as they are, never through a shell.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ProcessResult {
  bool started = false;  // false when the program could not be found or run
  int exitCode = -1;
  std::string output;    // standard output and error together
};

// Runs the program (searched in PATH) and waits for it.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args);
// Starts the program and does not wait; true when it started.
bool startProcess(const std::string& program, const std::vector<std::string>& args);
// The first of the programs that PATH holds; empty when none.
std::string findProgram(const std::vector<std::string>& candidates);

// This machine's name ("?" when it cannot be had).
std::string hostName();
// This process's id.
int processId();
// The path of this program's executable file; empty when it cannot be had.
std::string executablePath();

// The operating system this process runs on, as uname tells it.
struct SystemVersion {
  std::string name;     // "Linux"
  std::string release;  // the kernel's release
  std::string build;    // the kernel's build text
};
SystemVersion systemVersion();

}  // namespace platform
