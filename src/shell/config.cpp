/*
 * Ties the INI configuration file to runtime globals. configKeys is the table giving each key's
 * section, name, default, global, kind and whether saveIni writes it. load adds missing keys under
 * the file's update, sets each global from the stored or default text, and records that text as
 * saved. saveIni later writes only globals whose text differs from that record. writeKey writes
 * one key directly. The file also maps drive letters from [Drives] and serial devices from
 * [Ports].
 */
#include "shell/config.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <cmath>
#include <map>
#include <optional>
#include <cstdio>

#include "common/config_number.h"
#include "xbase/codepage.h"
#include "xbase/number_text.h"

namespace shell {

using xbase::Value;

const std::vector<ConfigKey>& configKeys() {
  using K = KeyKind;
  // Built once, on the first call. Keys marked false are never written by saveIni, only by load's
  // defaults or by writeKey.
  static const std::vector<ConfigKey> keys = {
      {"Data", "Name", "YARD COMPANY NAME", "CHLINE", K::Text, true},
      {"Data", "Address1", "ADDRESS LINE 1", "CHADDR1", K::Text, true},
      {"Data", "Address2", "ADDRESS LINE 2", "CHADDR2", K::Text, true},
      {"Data", "Address3", "ADDRESS LINE 3", "CHADDR3", K::Text, true},
      {"Data", "Tax ID", "0000000000000", "CHTAXID", K::Text, true},
      {"Data", "Branch", "000", "CHBRANCH", K::Text, true},
      {"Font", "Font0", "MS Sans Serif", "CFONT0", K::Text, true},
      {"Font", "Width0", "0", "CWIDTH0", K::Text, true},
      {"Font", "Height0", "-10", "CHEIGHT0", K::Text, true},
      {"Font", "Font1", "EucrosiaUPC", "CFONT1", K::Text, true},
      {"Font", "Width1", "0", "CWIDTH1", K::Text, true},
      {"Font", "Height1", "-10", "CHEIGHT1", K::Text, true},
      {"Font", "Font2", "EucrosiaUPC", "CFONT2", K::Text, true},
      {"Font", "Width2", "0", "CWIDTH2", K::Text, true},
      {"Font", "Height2", "-10", "CHEIGHT2", K::Text, true},
      {"Font", "Font3", "EucrosiaUPC", "CFONT3", K::Text, true},
      {"Font", "Width3", "0", "CWIDTH3", K::Text, true},
      {"Font", "Height3", "-10", "CHEIGHT3", K::Text, true},
      {"Font", "Font4", "EucrosiaUPC", "CFONT4", K::Text, true},
      {"Font", "Width4", "8", "CWIDTH4", K::Text, true},
      {"Font", "Height4", "30", "CHEIGHT4", K::Text, true},
      {"Font", "Font5", "EucrosiaUPC", "CFONT5", K::Text, true},
      {"Font", "Width5", "16", "CWIDTH5", K::Text, true},
      {"Font", "Height5", "50", "CHEIGHT5", K::Text, true},
      {"Font", "Font6", "EucrosiaUPC", "CFONT6", K::Text, true},
      {"Font", "Width6", "24", "CWIDTH6", K::Text, true},
      {"Font", "Height6", "80", "CHEIGHT6", K::Text, true},
      {"Font", "Pen1", "1", "CPEN1", K::Text, true},
      {"Font", "Pen2", "3", "CPEN2", K::Text, true},
      {"Font", "Pen3", "6", "CPEN3", K::Text, true},
      {"Font", "Ratio", "1", "NFONTRATIO", K::Ratio, false},
      {"Path", "Table", ".\\", "CDRV1", K::Text, true},
      {"Path", "Exe", ".\\", "CDRV2", K::Text, true},
      {"Path", "BackUp", "A:\\", "CDRV3", K::Text, true},
      {"Path", "Work", ".\\WORK\\", "CDRV4", K::Text, true},
      {"Comm", "Port#1", "09600,E,7,1,002,005,005", "CCPORT1", K::Text, true},
      {"Comm", "Port#2", "09600,E,7,1,002,005,005", "CCPORT2", K::Text, true},
      {"Comm", "Port#3", "09600,E,7,1,002,005,005", "CCPORT3", K::Text, true},
      {"Comm", "Port#4", "09600,E,7,1,002,005,005", "CCPORT4", K::Text, true},
      {"Comm", "Default", "1", "CCPORT", K::Text, true},
      {"Comm", "Modem", "COM2:9600,N,8,1", "TMPORT", K::Text, true},
      {"Comm", "Connect", "COM2:9600,N,8,1", "TPORT", K::Text, true},
      {"Comm", "I/O", "640", "CIOADDR", K::Text, true},
      {"Comm", "Out#1", "002", "CIOADD1", K::Text, true},
      {"Comm", "Out#2", "001", "CIOADD2", K::Text, true},
      {"Comm", "Reset", "000", "CIOADD3", K::Text, true},
      {"Comm", "Mode", "130", "CIOADD4", K::Text, true},
      {"Comm", "LPT", "111", "CPPORT", K::Text, true},
      {"Comm", "Feed", "5", "CPLENGHT", K::Text, true},
      {"Comm", "W.Read", "1", "CWREAD", K::Text, false},
      {"Comm", "Minus", "0", "CMINUS", K::Text, false},
      {"Comm", "Stable", "3", "CSTABLE", K::Text, false},
      {"Comm", "Timer", "300", "NINTERV", K::Text, false},
      {"Comm", "StatBit", "3", "CTLDST", K::Text, false},
      {"Comm", "Zero", "0", "CZEROW", K::Text, false},
      {"Misc", "Sound", "Y", "CSYSSOUND", K::Text, true},
      {"Misc", "PageL", "60", "CPAGEL", K::Text, true},
      {"Misc", "Audit", "N", "CAUDITR", K::Text, true},
      {"Misc", "Printer", "Y", "CPRINTER", K::Text, true},
      {"Misc", "Factor", "2.0", "CPRNFAC", K::Number, true},
      {"Misc", "Server", "Y", "CSERVER", K::Text, true},
      {"Misc", "User", "KESTO84", "CUSERSER", K::Text, true},
      {"Misc", "Decimal", "2", "CAMTFIX", K::Number, true},
      {"Misc", "TimeCut", "24:00", "CCUTTM", K::Text, false},
      {"Misc", "Track", "0", "CWEDIT", K::Text, false},
      // The weight-edit code that "Track" is compared with; a key of this program's own.
      {"Misc", "TrackCode", "8429", "CTRACKCODE", K::Text, false},
      {"Calc", "Service", "0.1", "CSERVICE", K::Number, true},
      {"Calc", "Calc", "S", "CLEVELC", K::Text, true},
      {"Calc", "Level1", "100000", "CLEVEL1", K::Number, true},
      {"Calc", "Level2", "200000", "CLEVEL2", K::Number, true},
      {"Calc", "Level3", "500000", "CLEVEL3", K::Number, true},
      {"Calc", "Level4", "1000000", "CLEVEL4", K::Number, true},
      {"Calc", "Rate1", "0.1", "CINT_R1", K::Number, true},
      {"Calc", "Rate2", "0.2", "CINT_R2", K::Number, true},
      {"Calc", "Rate3", "0.3", "CINT_R3", K::Number, true},
      {"Calc", "Rate4", "0.4", "CINT_R4", K::Number, true},
      {"Calc", "Rate5", "0.5", "CINT_R5", K::Number, true},
      {"Calc", "Price", "4500", "CVARPRC", K::Number, true},
      {"Calc", "Decimal", "Y", "CDECCOR", K::Text, true},
      {"Calc", "Calc.Ser", "1", "CCALCBSER", K::Text, true},
      {"Calc", "I/O.Ser", "0", "CCSERIO", K::Text, false},
      // Rounding of percentage discounts in DISC(); a key of this program's own.
      {"Calc", "DiscFix", "N", "CDISCFIX", K::Text, false},
      {"Date", "Lock", "", "CLOCKAC", K::Date, true},
      {"Date", "Active", "", "CLASTAC", K::Date, false},
  };
  return keys;
}

// Formats with the value's own decimals, clamped at 0, then strips the padding. textOf and the
// saved texts therefore compare numbers in one form.
std::string configNumberText(const Value& number) {
  std::string s = xbase::formatFixed(number.asNumber(), 30, std::max(0, number.decimals()));
  return s.substr(s.find_first_not_of(' '));
}

namespace {
// Today's local date as date text, the default for a Date key with an empty default.
std::string todayText(const platform::Clock& clock) {
  platform::LocalTime t = clock.now();
  return xbase::dateToText(xbase::julianFromYmd(t.year, t.month, t.day));
}
}  // namespace

void Configuration::setGlobal(const ConfigKey& key, const std::string& text) {
  // Creates the global or reuses an existing one, so reloading overwrites it.
  Value& slot = rt_.vars().declarePublic(key.global);
  switch (key.kind) {
    case KeyKind::Text: slot = Value::text(text); break;
    case KeyKind::Number: {
      int dec = 0;
      // The decimals written in the text are kept in the value, so textOf renders the number back
      // with the same decimals.
      double n = common::configNumber(text, &dec);
      slot = Value::number(n, -1, dec);
      break;
    }
    // The absolute value, at least 1, with no decimals: "-3" gives 3, "0" and "0.5" give 1.
    case KeyKind::Ratio: slot = Value::number(std::max(1.0, std::fabs(common::configNumber(text))), -1, 0); break;
    // Parsed with the runtime's date settings; load sets their epoch before any key is read.
    case KeyKind::Date: slot = Value::date(xbase::textToDate(text, rt_.settings())); break;
  }
}

// Renders a global in the form compared against savedTexts_. A missing global or another type
// gives empty.
std::string Configuration::textOf(const ConfigKey& key) const {
  const Value* v = rt_.vars().find(key.global);
  if (!v) return {};
  switch (v->type()) {
    case Value::Type::Text: return v->asText();
    case Value::Type::Number: return configNumberText(*v);
    case Value::Type::Date: return xbase::dateToText(v->asDate());
    default: return {};
  }
}

std::string Configuration::defaultOf(const ConfigKey& key) const {
  // Lock and Active, Date keys with empty defaults, default to today. Every other default is
  // converted to code page 874.
  return key.kind == KeyKind::Date && !*key.defaultValue ? todayText(clock_) : xbase::utf8ToCp874(key.defaultValue);
}

bool Configuration::load(const std::string& path, std::string& problem) {
  // Set before any date global is parsed below.
  rt_.settings().epoch = 1970;
  // Uses the drive map from before this load; this file's [Drives] is read only at the end.
  hostPath_ = platform::resolveNoCase(platform::toHostPath(path, paths_));
  if (!ini_.load(hostPath_)) {
    problem = "cannot read " + hostPath_ + ": " + ini_.errorText();
    return false;
  }
  existedBefore_ = ini_.existed();
  rt_.vars().declarePublic("VARFILE") = Value::text(path);
  // "Active" says which days are closed: a file that lost it has not closed up to today. It
  // stays missing (an empty date) until a closing writes it; only a new file starts at today.
  auto keptMissing = [this](const ConfigKey& key) {
    // Only Active, and only in a file that already existed, is kept empty instead of defaulted.
    return existedBefore_ && std::string_view(key.global) == "CLASTAC";
  };
  // Only a key that is missing is written (with its default), under the file's lock and into
  // the file as it is then: loading a whole file writes nothing, so commands that only read
  // never rewrite the file another station may be saving.
  auto missing = [&](const IniFile& file) {
    // Checked first without the lock, so a complete file causes no write at all.
    for (const ConfigKey& key : configKeys())
      if (!file.get(key.section, key.key) && !keptMissing(key)) return true;
    return false;
  };
  // The lambda tests each key again inside the update, because another station may have added keys
  // between the check and the lock.
  if (missing(ini_) && !ini_.update([&](IniFile& file) {
        for (const ConfigKey& key : configKeys())
          if (!file.get(key.section, key.key) && !keptMissing(key)) file.set(key.section, key.key, defaultOf(key));
      })) {
    problem = "cannot write " + hostPath_ + ": " + ini_.errorText();
    return false;
  }
  // Cleared so saved texts from an earlier file cannot hide changes.
  savedTexts_.clear();
  for (const ConfigKey& key : configKeys()) {
    const std::optional<std::string> stored = ini_.get(key.section, key.key);
    setGlobal(key, stored ? *stored : keptMissing(key) ? std::string() : defaultOf(key));
    // The text as textOf renders it, not as stored, so a value the program never changed compares
    // equal in saveIni.
    savedTexts_[key.global] = textOf(key);
  }
  // Session globals start fresh on every load.
  rt_.vars().declarePublic("CNEEDCALC") = Value::logical(false);
  rt_.vars().declarePublic("CUSER") = Value::text("");
  rt_.vars().declarePublic("CTRUSTEE") = Value::text("");
  paths_.drives.clear();
  // Only single-letter keys count, and they are upper-cased: "d" maps 'D'. Other entries are
  // ignored.
  for (const auto& [letter, folder] : ini_.section("Drives"))
    if (letter.size() == 1 && std::isalpha(static_cast<unsigned char>(letter[0])))
      paths_.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])))] = folder;
  return true;
}

// Sets globals to their defaults without reading the file. The three session globals get fixed
// empty or false values.
void Configuration::declareDefaults(const std::vector<std::string>& globals) {
  for (const std::string& name : globals) {
    if (name == "CUSER" || name == "CTRUSTEE") {
      rt_.vars().declarePublic(name) = Value::text("");
    } else if (name == "CNEEDCALC") {
      rt_.vars().declarePublic(name) = Value::logical(false);
    } else {
      const auto& keys = configKeys();
      const auto key = std::find_if(keys.begin(), keys.end(), [&](const ConfigKey& k) { return name == k.global; });
      // Throws for an unknown name; names earlier in the list have already been set.
      if (key == keys.end()) throw std::invalid_argument("no configuration global " + name);
      setGlobal(*key, defaultOf(*key));
    }
  }
}

bool Configuration::saveIni() {
  // The keys whose globals changed since they were read or saved, written into the file as it
  // is now: what another station or another command wrote meanwhile (Active, Lock, ...) stays.
  std::map<std::string, std::string> changed;
  // operator[] gives an empty text for a global never recorded, so a non-empty value counts as
  // changed.
  for (const ConfigKey& key : configKeys())
    if (key.savedBySaveIni && textOf(key) != savedTexts_[key.global]) changed[key.global] = textOf(key);
  // The changes are found before the lock, then written into the file as it is now.
  const bool ok = ini_.update([&](IniFile& file) {
    for (const ConfigKey& key : configKeys())
      if (auto it = changed.find(key.global); it != changed.end()) file.set(key.section, key.key, it->second);
  });
  // Saved texts advance only on success, so a failed write is tried again on the next call.
  if (ok)
    for (const auto& [global, text] : changed) savedTexts_[global] = text;
  return ok;
}

bool Configuration::writeKey(const std::string& section, const std::string& key, const std::string& value) {
  // On failure nothing is recorded as saved.
  if (!ini_.update([&](IniFile& file) { file.set(section, key, value); })) return false;
  // A global that holds what was written is saved; one that differs is left for SAVEINI.
  for (const ConfigKey& k : configKeys())
    if (platform::asciiUpper(section) == platform::asciiUpper(k.section) &&
        platform::asciiUpper(key) == platform::asciiUpper(k.key) && textOf(k) == value)
      savedTexts_[k.global] = value;
  return true;
}

// The global's folder, or an empty text when it is missing or not text, mapped through the drive
// map.
std::string Configuration::hostFolder(const std::string& globalName) const {
  const Value* v = rt_.vars().find(globalName);
  std::string folder = v && v->type() == Value::Type::Text ? v->asText() : std::string();
  return platform::toHostPath(folder, paths_);
}

// Empty when [Network] has no Listen key.
std::string Configuration::networkListen() const { return ini_.get("Network", "Listen").value_or(""); }

// A [Ports] entry matches its name case-insensitively and wins. Otherwise COM1..COM4 map to
// /dev/ttyS0..3, so "com3" gives "/dev/ttyS2". Any other name gives empty.
std::string Configuration::portDevice(const std::string& comName) const {
  for (const auto& [name, device] : ini_.section("Ports"))
    if (platform::asciiUpper(name) == platform::asciiUpper(comName)) return device;
  std::string upper = platform::asciiUpper(comName);
  if (upper.size() == 4 && upper.compare(0, 3, "COM") == 0 && upper[3] >= '1' && upper[3] <= '4')
    return std::string("/dev/ttyS") + static_cast<char>('0' + (upper[3] - '1'));
  return {};
}

}  // namespace shell
