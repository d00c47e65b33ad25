// The working records a backup copies, a deletion removes and a restore merges back: the ten
// tables of the transaction folder, each with its set digit, the date field that selects its
// records and its progress text; the five code tables copied whole; and the names of backup sets.
// A set NAME holds NAME1.dbf ... NAME9.dbf and NAME0.dbf in the backup folder (CDRV3).
#pragma once

#include <string>
#include <vector>

namespace storage {

// How a table's records are matched on restore: 1 weighings (DAYIN, TMIN, TICKET), 2 deposits,
// withdrawals and stock (DATE, TIME, TICKET), 3 day records (DATE, CODE).
enum class SetMode { Weighing = 1, Dated = 2, DayRecord = 3 };

struct SetTable {
  char digit;            // '1'..'9', '0'
  std::string table;     // upper case, as the catalogue names it
  std::string dateField;  // DAYIN or DATE
  std::string progress;   // the progress text (code page 874)
  SetMode mode;
  std::vector<std::string> keyFields;  // the fields that identify a record, in key order
};

// In the order of the runs: digits 1 to 9, then 0.
const std::vector<SetTable>& recordSetTables();

struct CodeFile {
  std::string table;     // upper case
  std::string progress;  // code page 874
};
// FARMER, COMPANY, PRODUCT, EMPLOYEE, REPLIST.
const std::vector<CodeFile>& codeSetFiles();

// A set name is 1 to 7 of A-Z, 0-9, "-" and "_": nothing that leaves the folder or names
// another file ("/", "\", ":", ".", blanks).
bool validSetName(const std::string& name);
// Why a set name is refused (code page 874, naming it); empty when it is valid.
std::string setNameRefusal(const std::string& name);

// The backup table of a set: name + digit (without extension).
std::string setTableName(const std::string& setName, const SetTable& table);

}  // namespace storage
