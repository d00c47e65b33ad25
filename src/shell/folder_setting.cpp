/*
 * Normalises the folders the operator types: both functions trim first. `folderAsKept` upper-cases
 * a folder only when it starts with a drive letter, and `folderComplete` requires a trailing
 * backslash or slash.
 */
#include "shell/folder_setting.h"

#include <cctype>

#include "common/trim.h"
#include "platform/host_path.h"

namespace shell {

namespace {

bool hasDriveLetter(const std::string& folder) {
  // A letter, then a colon: "d:" qualifies, "1:" and "d" do not.
  return folder.size() >= 2 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':';
}

}  // namespace

std::string folderAsKept(const std::string& typed) {
  const std::string folder = common::trimmed(typed);
  return hasDriveLetter(folder) ? platform::asciiUpper(folder) : folder;
}

bool folderComplete(const std::string& typed) {
  const std::string folder = common::trimmed(typed);
  return !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
}

}  // namespace shell
