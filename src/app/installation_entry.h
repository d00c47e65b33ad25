// What the operator types to make a new installation at the first start, and its checks: each
// fault names the field to put the operator back in and says, in Thai, what is wrong.
#pragma once

#include <optional>
#include <string>

#include "app/installation.h"

namespace app {

enum class EntryField { Folder, YardName, Code, Password, Repeated };

struct InstallationEntry {
  std::string folder;    // host path
  std::string yardName;  // code page 874
  std::string code;
  std::string password;
  std::string repeated;  // the password typed again
};

struct EntryFault {
  EntryField field;
  std::string message;  // code page 874
};

// The first fault in the order of the fields, or none. The folder must be a full path that can be
// created or written in (a probe file is made and removed in it, or in its nearest existing
// parent) and must not hold an installation already; the yard name, code and password must be
// given, the code and password as an employee's are (accountFault), and typed the same twice.
std::optional<EntryFault> installationEntryFault(const InstallationEntry& entry);

// The request for createInstallation from an entry without faults (blanks around the texts
// dropped).
InstallationRequest installationRequest(const InstallationEntry& entry);

}  // namespace app
