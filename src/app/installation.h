// yardscale-tool init: prepares a new installation in a folder: the configuration file with
// every default and its four folders pointing there (tables, data, backup, work), the
// sub-folders library, sounds and IMAGE, every table of the catalogue empty with its indexes,
// CONSEC with its nine counters, and a first administrator. It never touches an existing
// installation.
#pragma once

#include <ostream>
#include <string>

#include "platform/clock.h"

namespace app {

struct Account {
  std::string code;
  std::string password;
};

// Throws std::runtime_error with a message for the operator when the folder already holds an
// installation or something cannot be created. Returns the path of the configuration file.
// yardName (code page 874) goes into the configuration's company name; empty keeps the default.
std::string prepareInstallation(const std::string& folder, const Account& admin, const platform::Clock& clock,
                                std::ostream& log, const std::string& yardName = {});

// What a new installation is made from: the folder (a host path), its first administrator and
// the yard's name (code page 874; empty keeps the default).
struct InstallationRequest {
  std::string folder;
  Account admin;
  std::string yardName;
};
// A complete new installation, as yardscale-tool init and the program's first start make it:
// prepareInstallation, then the spoken sound files. The path of the configuration file; throws
// as prepareInstallation does.
std::string createInstallation(const InstallationRequest& request, const platform::Clock& clock, std::ostream& log);

// The file or folder that shows the folder holds an installation already (its configuration
// file in any case of letters, or a tables or data folder that is not empty); empty when none.
std::string existingInstallationMark(const std::string& folder);

// The administrator's code and password from a file (first line the code, second the
// password). Throws std::runtime_error when the file is unusable.
Account readAccountFile(const std::string& path);
// Checks a code and password typed for an employee: a code of 1 to 10 letters or digits and a
// password of 1 to 6 characters.
enum class AccountFault { None, CodeMissing, CodeTooLong, CodeCharacters, PasswordMissing, PasswordTooLong };
AccountFault accountFault(const Account& account);
// The fault in words for the command line; empty when they are usable.
std::string accountProblem(const Account& account);

// The folder of the files a new installation receives (its library, forms and reports): the
// environment's YARDSCALE_DATA when set, else ../share/yardscale from the program's own folder
// (/usr/share/yardscale for /usr/bin/yardscale-tool; in a build tree a link to the sources'
// data/installation). Empty when it holds no library.
std::string installationDataFolder();
// Copies the pictures of "library" into the tables folder's library and the sample ticket
// forms into the tables folder.
void copyInstallationFiles(const std::string& tables, std::ostream& log);

// The folders of an installation made by prepareInstallation.
struct InstallationFolders {
  std::string tables, data, backup, work;
};
InstallationFolders foldersOf(const std::string& folder);

}  // namespace app
