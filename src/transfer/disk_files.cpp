/*
 * Locates drive A's folder from the configured drive map and names each kind's diskette file, both
 * as the operator sees it and on the host.
 */
#include "transfer/disk_files.h"

#include <sys/stat.h>

#include "common/thai_text.h"

namespace transfer {

std::optional<std::string> diskFolder(const platform::PathMap& drives, std::string& why) {
  const auto mapped = drives.drives.find('A');
  if (mapped == drives.drives.end() || mapped->second.empty()) {
    why = common::thai("ไม่ได้กำหนดโฟลเดอร์ของไดรฟ์ A: ในหมวด Drives ของแฟ้มตั้งค่า");
    return std::nullopt;
  }
  std::string folder = platform::toHostPath(mapped->second, drives);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  struct stat st {};
  // A mapped path that is missing, or that is not a folder, is refused.
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    why = common::thai("ไม่พบโฟลเดอร์ ") + folder + common::thai(" ของไดรฟ์ A:");
    return std::nullopt;
  }
  return folder;
}

std::string diskFileName(int kind) { return "A:\\Data" + std::to_string(kind); }

std::string diskFilePath(const std::string& folder, int kind) {
  const std::string name = "data" + std::to_string(kind) + ".dbf";
  // An existing "DATA3.DBF" is used as found; otherwise the path names "data3.dbf".
  const std::optional<std::string> found = platform::findNoCase(folder, name);
  return folder + "/" + (found ? *found : name);
}

}  // namespace transfer
