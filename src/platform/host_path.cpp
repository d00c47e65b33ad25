/*
 * Turns Windows-style names into host paths and finds existing files and folders whatever their
 * ASCII case. toHostPath only rewrites text: separators, drive letters and the working folder.
 * resolveNoCase then consults the disk, resolving the folder part component by component through
 * resolveFolderNoCase, which lists each folder with findNoCase. asciiLower also decides the case
 * of a last component that matches nothing.
 */
#include "platform/host_path.h"

#include <sys/stat.h>

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <memory>

namespace platform {

std::string asciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string asciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

namespace {
std::string currentDir() {
  char buf[PATH_MAX];
  // When getcwd fails (a folder path longer than the buffer, or a removed folder), the base
  // becomes ".", so relative paths stay relative.
  if (::getcwd(buf, sizeof buf) == nullptr) return ".";
  return buf;
}

// Joins with exactly one slash unless dir already ends in one; an empty side yields the other side
// unchanged.
std::string joinPath(const std::string& dir, const std::string& rest) {
  if (dir.empty()) return rest;
  if (rest.empty()) return dir;
  if (dir.back() == '/') return dir + rest;
  return dir + "/" + rest;
}
}  // namespace

std::string toHostPath(const std::string& windowsPath, const PathMap& map) {
  std::string path = windowsPath;
  for (char& c : path)
    if (c == '\\') c = '/';
  const std::string base = map.workDir.empty() ? currentDir() : map.workDir;
  // Example: "d:\Data\" with drives {'D' -> "/srv/d"} becomes "d:/Data/", so drive is 'D', rest is
  // "Data/" and out is "/srv/d/Data/". An unmapped "C:x" gives base + "/C:/x".
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    std::string rest = path.substr(2);
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    auto it = map.drives.find(drive);
    std::string out = joinPath(it != map.drives.end() ? it->second : joinPath(base, std::string(1, drive) + ":"), rest);
    // A bare drive such as "A:" yields its folder with a trailing slash, ready for a file name to
    // be appended.
    if (rest.empty() && out.back() != '/') out += '/';
    return out;
  }
  if (!path.empty() && path.front() == '/') return path;
  // ".\" and "./" mean the working folder itself.
  while (path.size() >= 2 && path[0] == '.' && path[1] == '/') path.erase(0, 2);
  if (path == ".") path.clear();
  std::string out = joinPath(base, path);
  // Only a non-empty input that reduced to the working folder (".", ".\") gets a trailing slash;
  // an empty input gives the base as it is.
  if (path.empty() && !windowsPath.empty() && out.back() != '/') out += '/';
  return out;
}

// An exact match returns at once. Otherwise the first caseless match in readdir order is returned,
// so with several case variants and no exact one, the choice follows directory order. An
// unreadable folder gives nullopt, as no match does.
std::optional<std::string> findNoCase(const std::string& hostDir, const std::string& name) {
  const std::string dir = hostDir.empty() ? "." : hostDir;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return std::nullopt;
  const std::string want = asciiLower(name);
  std::optional<std::string> caseless;
  while (dirent* e = ::readdir(d.get())) {
    std::string entry = e->d_name;
    if (entry == name) return entry;
    if (!caseless && asciiLower(entry) == want) caseless = entry;
  }
  return caseless;
}

namespace {

// A folder path (ending in '/') whose components may differ in case from the folders on disk:
// the existing folder's path when each component matches one, else the path as given.
std::string resolveFolderNoCase(const std::string& dir) {
  // Precondition: dir ends in '/', since the last character is cut off unseen. Example: for
  // "/data/LIBRARY/", where only /data/library exists, stat fails, the parent "/data/" resolves as
  // it is, and findNoCase turns "LIBRARY" into "library", giving "/data/library/". A relative
  // folder without a slash is looked up in ".".
  struct stat st {};
  if (dir.empty() || dir == "/" || (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return dir;
  const std::string trimmed = dir.substr(0, dir.size() - 1);
  const auto slash = trimmed.find_last_of('/');
  const std::string parent = resolveFolderNoCase(slash == std::string::npos ? std::string() : trimmed.substr(0, slash + 1));
  const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  // "." and ".." are kept as given, because they name no entry whose case could differ.
  if (name == "." || name == "..") return parent + name + "/";
  if (auto found = findNoCase(parent.empty() ? "." : parent, name)) return parent + *found + "/";
  return parent + name + "/";
}

}  // namespace

// A path without a slash is looked up in the working folder and returned bare. When nothing
// matches, only the last component is lower-cased; the folder part stays as resolved.
std::string resolveNoCase(const std::string& hostPath) {
  auto slash = hostPath.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string() : resolveFolderNoCase(hostPath.substr(0, slash + 1));
  std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  if (auto found = findNoCase(dir.empty() ? "." : dir, name)) return dir + *found;
  return dir + asciiLower(name);
}

// Rejects anything that could reach another folder or drive, either on this host (slash, NUL) or
// once passed through toHostPath (backslash, colon).
bool isPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  return true;
}

}  // namespace platform
