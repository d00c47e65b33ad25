// Mapping of the Windows-style folder and file names that installations keep in their
// configuration (".\", "D:\DATA\", "A:\") to paths of this host, and case-insensitive matching
// of file names so that "Wdata1.dbf", "WDATA1.DBF" and "wdata1.dbf" name one file.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

struct PathMap {
  // Drive letter (upper case) to host folder, e.g. 'A' -> "/media/floppy".
  std::map<char, std::string> drives;
  // Folder that relative paths resolve against; empty means the process's working directory.
  std::string workDir;
};

// Backslashes become slashes, "X:" is replaced through the drive map (an unmapped drive is
// kept as the folder "X:" under the working folder, so nothing outside it is touched by
// accident), a relative path is resolved against workDir. A trailing separator is kept.
std::string toHostPath(const std::string& windowsPath, const PathMap& map);

// The existing entry of hostDir whose name equals name without regard to ASCII case.
std::optional<std::string> findNoCase(const std::string& hostDir, const std::string& name);

// For a host path whose components may differ in case from the folders and file on disk
// ("LIBRARY\MAIN.BMP" for library/main.bmp): the path of the existing file when one matches,
// otherwise the path with the last component in lower case (new files are created in lower
// case).
std::string resolveNoCase(const std::string& hostPath);

// True when name is a bare file name that cannot leave its folder: not empty, no separator,
// no drive, not "." or "..".
bool isPlainFileName(const std::string& name);

std::string asciiLower(std::string text);
std::string asciiUpper(std::string text);

}  // namespace platform
