// A Windows-style INI file kept as its lines: sections and keys are matched without regard to
// case, a changed key replaces its own line, a new key is added at the end of its section (a new
// section at the end of the file), and every other line stays as it was. Text is code page 874.
// Several processes (workstations) may write one file: every change goes through update(), a
// read-modify-write under an exclusive lock of the file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shell {

class IniFile {
 public:
  // Reads the file; a missing file (and only that) is an empty one. False when it exists but
  // cannot be read (permission, I/O error): errorText() then tells why.
  bool load(const std::string& path);
  const std::string& errorText() const { return error_; }
  const std::string& path() const { return path_; }
  bool existed() const { return existed_; }

  std::optional<std::string> get(const std::string& section, const std::string& key) const;
  void set(const std::string& section, const std::string& key, const std::string& value);
  // Under an exclusive lock of the file (waiting for another writer): reads it again, applies
  // change to the lines just read, and writes them back when a line changed. Afterwards this
  // holds the file as written (or as read, when nothing changed). False when the file cannot be
  // read or written (errorText() tells why); the old file is then unchanged.
  bool update(const std::function<void(IniFile&)>& change);
  // Writes the lines back (CR LF line ends), replacing the file through a synced temporary file
  // of this process's own and a rename, without the lock: for a file no other process writes.
  bool save();

  // All keys of a section, in file order (for sections of our own such as "Drives").
  std::vector<std::pair<std::string, std::string>> section(const std::string& name) const;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  // Index of the section header line, or -1.
  int findSection(const std::string& section) const;
  // Index of the key's line within the section starting at header, or -1.
  int findKey(int header, const std::string& key) const;
  int sectionEnd(int header) const;

  std::string path_;
  bool existed_ = false;
  std::string error_;
  std::vector<std::string> lines_;
};

}  // namespace shell
