/*
 * Writes the error log through `platform::File`. `writeErrorReport` creates the file and writes
 * the report from offset 0. `addErrorNote` opens or creates the file and writes one stamped line
 * at its current size. Both turn every failure into false.
 */
#include "shell/error_log.h"

#include <cstdio>
#include <exception>

#include "platform/file.h"

namespace shell {

namespace {

bool writeAt(platform::File& file, bool append, const std::string& text) {
  try {
    // Appending writes at the current size, otherwise at offset 0. Any `std::exception` from size
    // or write becomes false.
    file.writeAt(append ? file.size() : 0, text.data(), text.size());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool writeErrorReport(const std::string& path, const std::string& report) {
  platform::File file;
  return file.create(path) && writeAt(file, false, report);
}

bool addErrorNote(const std::string& path, const platform::LocalTime& at, const std::string& what) {
  platform::File file;
  // An existing log is opened first so that its lines stay; create is tried only when open fails.
  if (!file.open(path, platform::File::Access::ReadWrite) && !file.create(path)) return false;
  char stamp[32];
  // Zero-padded fields: hour 9, minute 5, second 3 give "09:05:03".
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %02d:%02d:%02d", at.day, at.month, at.year, at.hour, at.minute,
                at.second);
  return writeAt(file, true, std::string(stamp) + " " + what + "\r\n");
}

}  // namespace shell
