// A dBASE III table file (.dbf) as xBase runtimes write and read it: a 32-byte header (version,
// last-update date, record count, header length, record length), 32-byte field descriptors
// ending in 0x0D, records led by the deletion flag, and the 0x1A end-of-file marker. Field types
// C, N, D and L.
//
// Sharing between processes (the lock scheme of Clipper-compatible runtimes):
//   - a shared open holds a shared flock() on the file, an exclusive open an exclusive one; once
//     granted, the open checks that the path still names the file it locked and opens again if
//     not: a maintenance run replaces a table by renaming a new file over it, and a station whose
//     lock was granted on the old file only after that rename would work on a file no one sees;
//   - record n is locked by the byte at 1,000,000,000 + n, the append lock is the byte at
//     1,000,000,000 and a file lock covers 1,000,000,000 bytes from 1,000,000,001;
//   - in a shared open every goTo() reads the record from the file again, lockRecord() reads it
//     again after the lock is granted, and the record count is read again under the append lock
//     and whenever a record past the known count is asked for.
// A record of a shared table may be changed only while it (or the file) is locked.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file.h"
#include "xbase/value.h"

namespace xbase {

struct FieldDef {
  std::string name;  // up to 10 characters; stored upper case
  char type = 'C';   // C N D L
  int len = 0;
  int dec = 0;
};

struct Field {
  std::string name;
  char type;
  uint16_t len;
  uint8_t dec;
  uint32_t offset;  // within the record, after the deletion flag
};

enum class OpenMode { Shared, Exclusive };
// A refused open or append is the network-error result, not a fault.
enum class OpenResult { Opened, Refused };
// Durable: on stable storage before returning. Deferred: visible to other processes at once,
// synced later by an explicit sync() (long runs that write thousands of records).
enum class Durability { Durable, Deferred };

constexpr uint64_t kLockBase = 1000000000ULL;

class DbfTable {
 public:
  DbfTable() = default;
  ~DbfTable();
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  // Writes a new empty table, replacing any file at path. Throws Error on a bad structure or
  // an I/O failure.
  // The header's last-update date is the clock's day (the system's when none is given).
  static void create(const std::string& path, const std::vector<FieldDef>& fields,
                     const platform::Clock* clock = nullptr);
  // The clock whose day is stamped into the header when the table changes.
  void setClock(const platform::Clock* clock) { clock_ = clock; }

  // Opens an existing table. Throws Error when the file is missing, damaged or of a kind not
  // supported (nothing is written to it then); returns Refused when another process holds it
  // in a way that excludes this open.
  // readOnly opens for inspection: nothing can be written.
  OpenResult open(const std::string& path, OpenMode mode, bool readOnly = false);
  // Writes a pending record and closes; locks are released.
  void close();
  bool isOpen() const { return file_.isOpen(); }
  bool shared() const { return mode_ == OpenMode::Shared; }
  bool readOnly() const { return readOnly_; }
  const std::string& path() const { return path_; }

  const std::vector<Field>& fields() const { return fields_; }
  // Index of the field named (case-insensitive), or -1.
  int fieldIndex(std::string_view name) const;
  uint16_t recordLength() const { return recordLength_; }
  uint16_t headerLength() const { return headerLength_; }

  // Number of records; in a shared open it is read from the file again.
  uint32_t recCount();
  uint32_t knownRecCount() const { return recCount_; }
  uint32_t recNo() const { return recNo_; }
  // Loads record n. For 0 or a number past the last record the buffer holds the blank phantom
  // record (recNo() is then recCount() + 1) and the result is false.
  bool goTo(uint32_t recno);
  bool atPhantom() const { return phantom_; }

  // The current record buffer.
  std::string_view raw(int field) const;
  const char* recordData() const { return record_.data(); }
  Value get(int field) const;
  double getNumber(int field) const;
  // Stores a value of the field's type (a number into N, text into C cut or padded to the
  // width, a date into D, a logical into L). Throws Error (data type) on a mismatch, and
  // (unlocked) when a shared record is not locked. A number too wide is stored as asterisks.
  void put(int field, const Value& value);
  // Whether put() stores the value whole: a text for a character field no longer than the
  // field once its trailing blanks are left off (every other value fits).
  bool fits(int field, const Value& value) const;
  void putRaw(int field, std::string_view bytes);
  bool deleted() const { return record_[0] == '*'; }
  void setDeleted(bool deleted);
  bool dirty() const { return dirty_; }

  // Writes the record buffer if it was changed.
  void flush();
  // Drops an unwritten change of the record buffer (after a write that failed): the buffer
  // holds the record as the file has it again.
  void discard();
  // flush(), the header if it changed, and with Durable an fsync.
  void commit(Durability durability);
  void sync();
  // The file, for syncing it together with its indexes.
  platform::File& file() { return file_; }

  // Appends a blank record and makes it current and locked. Returns false (network error)
  // when another process holds the append lock.
  bool appendBlank();

  // Exclusive only: appends whole records already laid out (recordLength() bytes each, the
  // deletion flag first) in one write; for bulk loads of thousands of records.
  void appendRecords(std::string_view records);

  // Record and file locks. lockRecord releases the other record locks of this table.
  bool lockRecord(uint32_t recno);
  bool lockFile();
  bool isLocked(uint32_t recno) const;
  bool fileLocked() const { return fileLocked_; }
  // Holds the append lock (shared opens) until unlockAppend() or unlockAll(): together with the
  // file lock no other station changes or appends, so a reader sees one moment of the table. This
  // holder's own appends go on under it. False when another process holds it.
  bool lockAppend();
  void unlockAppend();
  bool appendLocked() const { return appendHeld_; }
  void unlockAll();

  // Exclusive only: removes deletion-marked records (pack) or all records (zap). remap is told
  // the new number of every kept record, in order.
  void pack(const std::function<void(uint32_t oldRecno, uint32_t newRecno)>& remap = {});
  void zap();

 private:
  void readHeader();
  void parseHeader(const std::vector<char>& header, uint64_t fileSize);
  void writeCount();
  void refreshCount();
  void loadRecord(uint32_t recno);
  void requireWritable(const char* operation) const;
  uint64_t recordOffset(uint32_t recno) const {
    return headerLength_ + static_cast<uint64_t>(recno - 1) * recordLength_;
  }
  [[noreturn]] void fail(int genCode, const std::string& operation,
                         const std::string& description) const;

  platform::File file_;
  std::string path_;
  OpenMode mode_ = OpenMode::Shared;
  bool readOnly_ = false;
  std::vector<Field> fields_;
  uint16_t headerLength_ = 0;
  uint16_t recordLength_ = 0;
  uint32_t recCount_ = 0;
  uint32_t recNo_ = 0;
  bool phantom_ = true;
  bool dirty_ = false;
  bool headerDirty_ = false;
  std::string record_;
  // Read-ahead for exclusive opens, where no other process can change the records.
  std::vector<char> block_;
  uint32_t blockFirst_ = 0;
  uint32_t blockCount_ = 0;
  std::set<uint32_t> locks_;
  bool fileLocked_ = false;
  bool appendHeld_ = false;
  const platform::Clock* clock_ = nullptr;
};

}  // namespace xbase
