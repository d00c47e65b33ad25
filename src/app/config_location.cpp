/*
 * Finds the configuration file when the program starts, and records the one chosen in the user's
 * own file. locateConfiguration tries, in order: the first argument; then the user's kesto.ini,
 * which is either the configuration itself or a pointer to it in [Installation] Configuration;
 * then KESTO.INI in the working folder. An unusable user file yields a Fault carrying a code page
 * 874 message, and host paths are converted into that code page before being joined to the Thai
 * text. rememberConfiguration writes the pointer, and configurationFileProblem vets a candidate
 * file before that happens.
 */
#include "app/config_location.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/thai_text.h"
#include "platform/file.h"
#include "platform/host_path.h"
#include "shell/config.h"
#include "shell/ini_file.h"

namespace app {

namespace fs = std::filesystem;
using common::thai;

namespace {

// The same section and key are read by locateConfiguration and written by rememberConfiguration.
constexpr const char* kPointerSection = "Installation";
constexpr const char* kPointerKey = "Configuration";

// A host path inside a message of code page 874.
std::string shown(const std::string& path) { return xbase::utf8ToCp874(path); }

ConfigLocation found(ConfigLocation::Found how, std::string path) {
  ConfigLocation where;
  where.found = how;
  where.path = std::move(path);
  return where;
}

ConfigLocation fault(std::string problem) {
  ConfigLocation where;
  where.found = ConfigLocation::Found::Fault;
  where.problem = std::move(problem);
  return where;
}

}  // namespace

// An empty XDG_CONFIG_HOME is not absolute and also falls through to HOME. With XDG_CONFIG_HOME
// "cfg" and HOME "/home/a", the result is "/home/a/.config". With no HOME either, the result is
// empty.
std::string userConfigHome(const char* xdgConfigHome, const char* home) {
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
  if (xdgConfigHome && fs::path(xdgConfigHome).is_absolute()) return xdgConfigHome;
  if (home && *home) return (fs::path(home) / ".config").string();
  return {};
}

LookupPlaces lookupPlaces() {
  std::error_code ec;
  // If the working folder cannot be read, ec takes the error and the working folder is empty.
  return {userConfigHome(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")), fs::current_path(ec).string()};
}

std::string userConfigFile(const LookupPlaces& places) {
  if (places.configHome.empty()) return {};
  return (fs::path(places.configHome) / "yardscale" / "kesto.ini").string();
}

ConfigLocation pointedAt(const std::string& config) {
  ConfigLocation where = found(ConfigLocation::Found::UserPointer, config);
  where.workingFolder = fs::path(config).parent_path().string();
  return where;
}

ConfigLocation locateConfiguration(const std::vector<std::string>& args, const LookupPlaces& places) {
  using Found = ConfigLocation::Found;
  // An empty first argument names no file, and the lookup continues as if no argument had been
  // given.
  if (!args.empty() && !args[0].empty()) return found(Found::Argument, args[0]);
  if (const std::string user = userConfigFile(places); !user.empty()) {
    int error = 0;
    switch (platform::pathState(user, &error)) {
      // A missing user file is not a fault: the lookup goes on to the working folder.
      case platform::PathState::Missing: break;
      case platform::PathState::Other:
        return fault(thai("แฟ้มกำหนดค่า ") + shown(user) + thai(" ไม่ใช่แฟ้มข้อมูล"));
      case platform::PathState::Unreadable:
        return fault(thai("อ่านแฟ้มกำหนดค่า ") + shown(user) + thai(" ไม่ได้: ") + std::strerror(error));
      case platform::PathState::File: {
        shell::IniFile ini;
        if (!ini.load(user))
          return fault(thai("อ่านแฟ้มกำหนดค่า ") + shown(user) + thai(" ไม่ได้: ") + ini.errorText());
        const std::optional<std::string> pointer = ini.get(kPointerSection, kPointerKey);
        // A user file without the pointer key is taken as the configuration itself.
        if (!pointer) return found(Found::UserFile, user);
        // A pointer key that is present but empty is a fault rather than a fallback, because the
        // file claims to point somewhere.
        if (pointer->empty())
          return fault(thai("แฟ้ม ") + shown(user) + thai(" ไม่ได้ระบุแฟ้มกำหนดค่าในหมวด [") + kPointerSection +
                                        "] " + kPointerKey);
        // A pointer written by hand may be relative: to the folder of the file it stands in.
        const std::string target = (fs::path(user).parent_path() / *pointer).lexically_normal().string();
        // A relative pointer resolves against the user file's folder. For example, "site.ini" in
        // /home/a/.config/yardscale/kesto.ini becomes /home/a/.config/yardscale/site.ini, and it
        // must be an existing file.
        if (!platform::isFile(target))
          return fault(
                  thai("ไม่พบแฟ้มกำหนดค่า ") + shown(target) + thai(" ที่ระบุไว้ในแฟ้ม ") + shown(user) +
                      thai(" (ตรวจดูว่าต่อโฟลเดอร์ของระบบงานไว้แล้ว หรือลบแฟ้มนี้เพื่อเริ่มต้นใหม่)"));
        return pointedAt(target);
      }
    }
  }
  // The name is matched in any case, but the location returned carries the program's default name
  // rather than the spelling found on disk.
  if (platform::findNoCase(places.workingFolder, "kesto.ini")) return found(Found::WorkingFolder, shell::kDefaultConfigFile);
  return found(Found::None, {});
}

// The checks run in order (existence, readability, then [Path] Table), and only the first problem
// found is reported.
std::string configurationFileProblem(const std::string& path) {
  if (!platform::isFile(path)) return thai("ไม่พบแฟ้ม ") + shown(path);
  shell::IniFile ini;
  if (!ini.load(path)) return thai("อ่านแฟ้ม ") + shown(path) + thai(" ไม่ได้: ") + ini.errorText();
  if (!ini.get("Path", "Table")) return thai("แฟ้ม ") + shown(path) + thai(" ไม่ใช่แฟ้มกำหนดค่าของโปรแกรม (ไม่มีหมวด [Path] ค่า Table)");
  return {};
}

bool rememberConfiguration(const std::string& config, const LookupPlaces& places, std::string& problem) {
  const std::string user = userConfigFile(places);
  if (user.empty()) {
    problem = thai("ไม่มีโฟลเดอร์สำหรับแฟ้มกำหนดค่าของผู้ใช้ (ไม่ได้กำหนด HOME)");
    return false;
  }
  std::error_code ec;
  // An existing folder is not an error, so only a real failure to create it stops here.
  fs::create_directories(fs::path(user).parent_path(), ec);
  if (ec) {
    problem = thai("สร้างโฟลเดอร์ ") + shown(fs::path(user).parent_path().string()) + thai(" ไม่ได้: ") + ec.message();
    return false;
  }
  // A relative config is joined to the working folder, so "kesto.ini" in /srv/yard becomes
  // /srv/yard/kesto.ini. An absolute config replaces the folder when joined and stays as it is.
  const std::string target = fs::absolute(fs::path(places.workingFolder) / config).lexically_normal().string();
  shell::IniFile ini;
  // A failed load and a failed update both report through the same errorText.
  if (!ini.load(user) || !ini.update([&target](shell::IniFile& f) { f.set(kPointerSection, kPointerKey, target); })) {
    problem = thai("บันทึกแฟ้ม ") + shown(user) + thai(" ไม่ได้: ") + ini.errorText();
    return false;
  }
  return true;
}

}  // namespace app
