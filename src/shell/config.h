// The workstation's configuration: the INI file named by VARFILE, every key of it held in a
// named global (a public memory variable, so that stored expressions reach it by name), the
// conversions of number and date keys, SAVEINI, and the mapping of the configuration's
// Windows-style folders and serial ports to this host (the sections "Drives" and "Ports", which
// are this program's own and never written by SAVEINI), and the transfer server's address on the
// network ("Network"/"Listen", likewise its own, read only).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/host_path.h"
#include "shell/ini_file.h"
#include "xbase/runtime.h"

namespace shell {

enum class KeyKind { Text, Number, Date, Ratio };

struct ConfigKey {
  const char* section;
  const char* key;
  const char* defaultValue;  // UTF-8; "" with kind Date means today
  const char* global;
  KeyKind kind;
  bool savedBySaveIni;
};

// Every key in the order the start-up reads them (and a new file receives them).
const std::vector<ConfigKey>& configKeys();

// The default configuration file name when none is given on the command line.
constexpr const char* kDefaultConfigFile = ".\\KESTO.INI";

class Configuration {
 public:
  Configuration(xbase::Runtime& rt, const platform::Clock& clock) : rt_(rt), clock_(clock) {}

  // Reads the file named by path (a Windows-style or host path) into the globals, writing the
  // keys that are missing with their defaults (under the file's lock), and creates VARFILE,
  // CUSER, CTRUSTEE and CNEEDCALC. Returns false with a reason when the file cannot be read or
  // written.
  bool load(const std::string& path, std::string& problem);
  bool existedBefore() const { return existedBefore_; }
  // Declares the named globals as load() sets them from a file that lacks their keys (CUSER
  // and CTRUSTEE empty, CNEEDCALC false), without a file: a workstation of the tests and
  // benchmarks. A name that is none of these is a fault of the caller (std::invalid_argument).
  void declareDefaults(const std::vector<std::string>& globals);

  // SAVEINI: writes the keys it owns whose globals changed since they were read (or last saved)
  // into the file as it is now, under the file's lock; every other line stays as it is, also
  // a key another process changed meanwhile.
  bool saveIni();
  // Writes one key at once into the file as it is now, under the file's lock (the font chooser,
  // "Date"/"Active" by the bookings, transfers and closings).
  bool writeKey(const std::string& section, const std::string& key, const std::string& value);

  // The configuration's folders on this host.
  const platform::PathMap& pathMap() const { return paths_; }
  std::string hostFolder(const std::string& globalName) const;
  // COM1 .. COM4 to a device path ("Ports" section; /dev/ttyS0 .. /dev/ttyS3 by default).
  std::string portDevice(const std::string& comName) const;

  // Where the transfer server listens for calls over TCP/IP ("Network"/"Listen", host:port as the
  // file has it); empty when the file has none: the server then listens nowhere.
  std::string networkListen() const;

  const std::string& hostPath() const { return hostPath_; }

 private:
  void setGlobal(const ConfigKey& key, const std::string& text);
  std::string textOf(const ConfigKey& key) const;
  std::string defaultOf(const ConfigKey& key) const;

  xbase::Runtime& rt_;
  const platform::Clock& clock_;
  IniFile ini_;
  std::string hostPath_;
  bool existedBefore_ = false;
  // Per global, the text of its key as last read or written: SAVEINI writes only what differs.
  std::map<std::string, std::string> savedTexts_;
  platform::PathMap paths_;
};

// Decimal text of a number as SAVEINI writes it.
std::string configNumberText(const xbase::Value& number);

}  // namespace shell
