// Where the program finds its configuration file when it starts.
//
// An argument names it outright (a missing file is then made with every default, as always).
// Without one, the user's own file comes first: kesto.ini in the folder "yardscale" of the
// user's configuration folder ($XDG_CONFIG_HOME, or ~/.config when that is unset, empty or not a
// full path). It is either a configuration itself or a pointer to one that lives in an
// installation's folder:
//
//   [Installation]
//   Configuration=/srv/yard/kesto.ini
//
// The pointer is what the first start writes, so the configuration stays one file, beside the
// installation it describes, that every tool can be given. Then comes KESTO.INI (any case) in
// the working folder, for the yards that start the program from their data folder. Else there
// is none, and nothing is made in whatever folder the program was started in.
#pragma once

#include <string>
#include <vector>

namespace app {

// The folders the lookup looks in.
struct LookupPlaces {
  std::string configHome;     // the user's configuration folder; empty when the user has none
  std::string workingFolder;  // the program's working folder
};

// The user's configuration folder for the values of XDG_CONFIG_HOME and HOME (nullptr: unset).
std::string userConfigHome(const char* xdgConfigHome, const char* home);
// The places of this process: its environment and working folder.
LookupPlaces lookupPlaces();
// $configHome/yardscale/kesto.ini; empty without a configuration folder.
std::string userConfigFile(const LookupPlaces& places);

struct ConfigLocation {
  enum class Found {
    Argument,       // named on the command line
    UserFile,       // the user's file is the configuration
    UserPointer,    // the user's file points at the configuration
    WorkingFolder,  // KESTO.INI of the working folder
    None,           // nowhere: the first start
    Fault,          // the user's file is there but unusable: problem tells why
  };
  Found found = Found::None;
  std::string path;     // the file to load: host path, or ".\KESTO.INI" as the program always named it
  std::string problem;  // code page 874, naming the file and its fault
  // The folder to work in, empty to stay: a configuration pointed at is used from its own folder,
  // as if the program had been started there, so that folders it names relatively (".\") are
  // those of its installation.
  std::string workingFolder;
};

// The location of a configuration pointed at (the user's pointer, or what the first start made
// or opened).
ConfigLocation pointedAt(const std::string& config);

ConfigLocation locateConfiguration(const std::vector<std::string>& args, const LookupPlaces& places);

// The problem (code page 874) with taking the file as a configuration, empty when there is
// none: it must be a readable file holding the folder of the code tables ([Path] Table), which
// every configuration has, so that an unrelated INI file is not filled with the program's keys.
std::string configurationFileProblem(const std::string& path);

// Makes the user's file point at the configuration (a host path, made absolute), so that the
// next start without an argument finds it; the folder "yardscale" is made when missing. False
// with problem (code page 874) when it cannot be written.
bool rememberConfiguration(const std::string& config, const LookupPlaces& places, std::string& problem);

}  // namespace app
