// The files of a fuzzer run: a temporary folder made at the first input and removed with all it
// holds when the fuzzer exits, and the input written as a file into it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzing {

inline const std::string& runFolder(const char* name) {
  static const struct Folder {
    std::string path;
    explicit Folder(const char* name) {
      // In memory where the host has it: the code under test syncs what it writes.
      const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
      std::string tmpl = std::string(base) + "/yardscale-" + name + "-XXXXXX";
      const char* made = ::mkdtemp(tmpl.data());
      if (!made) std::abort();
      path = made;
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } run(name);
  return run.path;
}

// Writes the bytes as the whole file (empty when size is 0).
inline void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace fuzzing
