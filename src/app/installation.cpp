/*
 * Builds a new installation on disk and supplies the checks and paths around it.
 * prepareInstallation checks the account and the folder first, then makes the folders, copies the
 * shipped files and writes the configuration through a silent Workstation. It then creates every
 * catalogue table with its indexes and seeds the tables that need rows. createInstallation adds
 * the sound files after that. foldersOf fixes the four folder paths, and both the existence check
 * and the creation steps use it.
 */
#include "app/installation.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "app/speech_files.h"
#include "app/workstation.h"
#include "platform/host_path.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "shell/config.h"
#include "storage/catalogue.h"
#include "users/login.h"
#include "xbase/text_transfer.h"
#include "xbase/runtime.h"

namespace app {

namespace fs = std::filesystem;
using xbase::Value;

// The folder is made absolute and normalised, and each name gets a trailing slash, so file names
// can be appended directly: run from /home/op, "yard" gives "/home/op/yard/tables/".
InstallationFolders foldersOf(const std::string& folder) {
  fs::path base = fs::absolute(folder).lexically_normal();
  auto sub = [&](const char* name) { return (base / name).string() + "/"; };
  return {sub("tables"), sub("data"), sub("backup"), sub("work")};
}

// The checks run in order and the first that fails is returned. Lengths are counted in bytes. The
// unsigned char cast keeps bytes above 127 valid for isalnum, so a code like "AB-1" gives
// CodeCharacters.
AccountFault accountFault(const Account& a) {
  if (a.code.empty()) return AccountFault::CodeMissing;
  if (a.code.size() > 10) return AccountFault::CodeTooLong;
  for (char c : a.code)
    if (!std::isalnum(static_cast<unsigned char>(c))) return AccountFault::CodeCharacters;
  if (a.password.empty()) return AccountFault::PasswordMissing;
  if (a.password.size() > 6) return AccountFault::PasswordTooLong;
  return AccountFault::None;
}

// Paired faults share one message, so a missing code and a too-long code read the same.
std::string accountProblem(const Account& a) {
  switch (accountFault(a)) {
    case AccountFault::None: return {};
    case AccountFault::CodeMissing:
    case AccountFault::CodeTooLong: return "the employee code must have 1 to 10 characters";
    case AccountFault::CodeCharacters: return "the employee code may hold letters and digits only";
    case AccountFault::PasswordMissing:
    case AccountFault::PasswordTooLong: return "the password must have 1 to 6 characters";
  }
  return {};
}

// The configuration's name is matched in any letter case. The error_code overloads make a missing
// folder count as no mark rather than throw. A tables or data folder that exists but is empty is
// no mark.
std::string existingInstallationMark(const std::string& folder) {
  const fs::path base = fs::absolute(folder);
  std::error_code ec;
  if (fs::is_directory(base, ec))
    if (std::optional<std::string> config = platform::findNoCase(base.string(), "kesto.ini")) return (base / *config).string();
  const InstallationFolders dirs = foldersOf(folder);
  for (const std::string& d : {dirs.tables, dirs.data})
    if (fs::exists(d, ec) && !fs::is_empty(d, ec)) return d;
  return {};
}

// Trailing carriage returns and blanks are stripped, so a file written with CRLF line ends gives
// the same account. Leading blanks are kept, and a missing line leaves its field empty.
Account readAccountFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Account a;
  std::getline(in, a.code);
  std::getline(in, a.password);
  for (std::string* s : {&a.code, &a.password})
    while (!s->empty() && (s->back() == '\r' || s->back() == ' ')) s->pop_back();
  return a;
}

// A set but empty YARDSCALE_DATA counts as unset. The chosen folder is returned only when it has a
// "library" subfolder.
std::string installationDataFolder() {
  std::error_code ec;
  const char* given = std::getenv("YARDSCALE_DATA");
  const fs::path folder = given && *given
                              ? fs::path(given)
                              : (fs::path(platform::executablePath()).parent_path() / "../share/yardscale").lexically_normal();
  return fs::is_directory(folder / "library", ec) ? folder.string() : std::string();
}

// This row file lives among the shipped reports but is never copied. Its rows are appended to
// REPLIST instead.
constexpr const char* kReportCodeRows = "replist.txt";

// The pictures of "library" and the sample ticket forms come with the program; an installation without them still starts
// (the windows show plain stand-ins), so their absence is only reported.
void copyInstallationFiles(const std::string& tables, std::ostream& log) {
  const std::string data = installationDataFolder();
  if (data.empty()) {
    log << "the program's pictures were not found (in $YARDSCALE_DATA, else share/yardscale beside the program); "
           "the windows will show plain stand-ins\n";
    return;
  }
  // The data folder was accepted only with a library folder, so this loop needs no existence
  // check. With skip_existing, a picture already in the installation is kept.
  for (const auto& entry : fs::directory_iterator(fs::path(data) / "library")) {
    if (!entry.is_regular_file()) continue;
    fs::copy_file(entry.path(), fs::path(tables) / "library" / entry.path().filename(),
                  fs::copy_options::skip_existing);
  }
  log << tables << "library: pictures copied\n";
  // The sample ticket forms, for the installation to adapt to its paper, and the report
  // definitions its report codes name (the code rows themselves are appended to REPLIST).
  for (const auto& [folder, what] : {std::pair{"forms", "sample ticket forms"}, std::pair{"reports", "report definitions"}}) {
    // A data folder may lack forms or reports; that kind is skipped without a message.
    if (!fs::is_directory(fs::path(data) / folder)) continue;
    for (const auto& entry : fs::directory_iterator(fs::path(data) / folder)) {
      // Form and report files land in the tables folder under lower-case names, while library
      // pictures keep theirs. The row file is compared after lowering, so any case of it is
      // skipped.
      std::string name = platform::asciiLower(entry.path().filename().string());
      if (!entry.is_regular_file() || name == kReportCodeRows) continue;
      fs::copy_file(entry.path(), fs::path(tables) / name, fs::copy_options::skip_existing);
    }
    log << tables << ": " << what << " copied\n";
  }
}

// The report codes of the shipped definitions, one fixed-column row (code, name) a line.
std::string reportCodeRows() {
  const std::string data = installationDataFolder();
  if (data.empty()) return {};
  const fs::path rows = fs::path(data) / "reports" / kReportCodeRows;
  return fs::is_regular_file(rows) ? rows.string() : std::string();
}

std::string prepareInstallation(const std::string& folder, const Account& admin, const platform::Clock& clock,
                                std::ostream& log, const std::string& yardName) {
  // Both refusals come before anything is created, so a rejected request leaves the disk as it
  // was.
  if (std::string problem = accountProblem(admin); !problem.empty()) throw std::runtime_error(problem);
  const InstallationFolders dirs = foldersOf(folder);
  const fs::path config = fs::absolute(folder) / "kesto.ini";
  if (const std::string mark = existingInstallationMark(folder); !mark.empty())
    throw std::runtime_error("the folder holds an installation already (" + mark + ")");
  for (const std::string& d : {dirs.tables, dirs.data, dirs.backup, dirs.work, dirs.tables + "library",
                               dirs.tables + "sounds", dirs.tables + "IMAGE"})
    fs::create_directories(d);

  copyInstallationFiles(dirs.tables, log);

  common::SilentOperator quiet;
  platform::SilentSound silent;
  Workstation station(clock, quiet, silent);
  xbase::Workspace& ws = station.ws;
  xbase::Runtime& rt = station.rt;
  shell::Configuration& cfg = station.config;
  std::string problem;
  // Loading a configuration file that does not exist yet gives every default, and the folder
  // globals are then set over those defaults before saving.
  if (!station.load(config.string(), problem)) throw std::runtime_error(problem);
  rt.vars().declarePublic("CDRV1") = Value::text(dirs.tables);
  rt.vars().declarePublic("CDRV2") = Value::text(dirs.data);
  rt.vars().declarePublic("CDRV3") = Value::text(dirs.backup);
  rt.vars().declarePublic("CDRV4") = Value::text(dirs.work);
  if (!yardName.empty()) rt.vars().declarePublic("CHLINE") = Value::text(yardName);
  if (!cfg.saveIni()) throw std::runtime_error("cannot write " + config.string());
  log << config.string() << ": configuration written\n";

  for (const storage::TableDef& t : storage::catalogue()) {
    // Tables whose folder global is CDRV1 go to the tables folder; all others go to data. Their
    // indexes follow them into the same folder.
    const std::string dir = t.folderGlobal == "CDRV1" ? dirs.tables : dirs.data;
    const std::string table = dir + platform::asciiLower(t.name) + ".dbf";
    xbase::DbfTable::create(table, t.fields);
    // Work area 1 is reused for every table, which is why each one is closed before the next.
    xbase::WorkArea& area = ws.area(1);
    area.use(table, xbase::OpenMode::Exclusive);
    if (t.name == "CONSEC") {
      // Each of the nine CONSEC records starts with the code "000001".
      for (int n = 1; n <= 9; ++n) {
        area.append();
        area.put("CODE", Value::text("000001"));
      }
    }
    if (t.name == "REPLIST") {
      if (const std::string rows = reportCodeRows(); !rows.empty()) xbase::appendFromSdf(area, rows);
    }
    if (t.name == "EMPLOYEE") {
      area.append();
      // The administrator's code is stored in upper case, and users::setPassword fills the
      // password field.
      area.put("CODE", Value::text(platform::asciiUpper(admin.code)));
      area.put("NAME", Value::text("ADMINISTRATOR"));
      users::setPassword(area, admin.password);
      area.put("TRUSTEE", Value::text(std::string(30, '6')));
    }
    for (const storage::IndexDef& ix : t.indexes)
      area.createIndex(dir + platform::asciiLower(ix.name) + ".ntx", ix.expression);
    // Committing durably before close means a created table is on disk before its line is logged.
    area.commit(xbase::Durability::Durable);
    area.close();
    log << table << ": created\n";
  }
  return config.string();
}

std::string createInstallation(const InstallationRequest& request, const platform::Clock& clock, std::ostream& log) {
  const std::string config = prepareInstallation(request.folder, request.admin, clock, log, request.yardName);
  // The sounds go into the sub-folder made above. They are written only after prepareInstallation
  // returns, so a refusal there skips them.
  writeSpeechFiles(foldersOf(request.folder).tables + "sounds", log);
  return config;
}

}  // namespace app
