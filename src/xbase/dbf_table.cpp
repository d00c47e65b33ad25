/*
 * Reads, writes and locks a dBASE III table through a platform::File. create() lays out a new
 * header and its descriptors. open() locks the file, then readHeader() and parseHeader() check the
 * header and fill in the field list, the lengths and the record count. One buffer holds the
 * current record: goTo() and loadRecord() fill it, from a read-ahead block when exclusive or from
 * a mapped view or plain reads when shared. put(), putRaw() and setDeleted() change that buffer,
 * and flush() writes it back before any move, lock change or close. Each flush sets headerDirty_,
 * so close() or commit() later restamps the header date, and the count as well when the open is
 * exclusive.
 */
#include "xbase/dbf_table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/host_path.h"
#include "xbase/error.h"
#include "xbase/number_text.h"

namespace xbase {

namespace {

// Fixed header and each field descriptor are 32 bytes; the 0x0D terminator follows the last
// descriptor.
constexpr size_t kHeaderSize = 32;
constexpr size_t kDescriptorSize = 32;
// Read-ahead size for exclusive opens: with 100-byte records one block holds 65536 / 100 = 655
// records.
constexpr uint32_t kReadAheadBytes = 64 * 1024;
// Growth of a shared table past its view that has the view renewed, at least.
constexpr uint64_t kRemapBytes = 1024 * 1024;
// A file lock spans this many bytes from kLockBase + 1, so it overlaps the lock byte of every
// record number up to that count.
constexpr uint64_t kFileLockLength = 1000000000ULL;

// Little-endian: byte 0 is least significant; the top byte is widened to uint32_t before its shift
// so bit 31 never lands in a signed int.
uint32_t le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(u[0] | (u[1] << 8) | (u[2] << 16)) | (static_cast<uint32_t>(u[3]) << 24);
}
uint16_t le16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
// Little-endian store, least significant byte first, matching le32().
void put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

// The last-update date of the header: the given clock's day, the system's without one.
void stampToday(char* header, const platform::Clock* clock) {
  // The stack clock lets a null pointer still yield a reference to some Clock.
  platform::SystemClock system;
  const platform::LocalTime now = (clock ? *clock : static_cast<const platform::Clock&>(system)).now();
  // One byte holds the year minus 1900: 2024 gives 124; the modulo keeps the value within a byte.
  header[1] = static_cast<char>((now.year - 1900) % 256);
  header[2] = static_cast<char>(now.month);
  header[3] = static_cast<char>(now.day);
}

// Accepts 1 to 10 characters, a letter or underscore first and then letters, digits or
// underscores: "CUST_2" passes, "2ND" and "A-B" fail. Callers upper-case the name first.
bool validFieldName(const std::string& name) {
  if (name.empty() || name.size() > 10) return false;
  if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

}  // namespace

DbfTable::~DbfTable() {
  try {
    close();
  } catch (...) {
    // A destructor must not throw; the data written so far stays on disk.
  }
}

// The sub-code is 1000 plus the generic code, and the error names this table's path.
void DbfTable::fail(int genCode, const std::string& operation,
                    const std::string& description) const {
  throwFileError(genCode, 1000 + genCode, path_, operation, description);
}

// Every definition is checked and the whole header built in memory before the file is touched, so
// a rejected definition leaves any file at path as it was.
void DbfTable::create(const std::string& path, const std::vector<FieldDef>& defs, const platform::Clock* clock) {
  auto bad = [&](const std::string& what) {
    throwFileError(kErrCreate, 1020, path, "create", what);
  };
  if (defs.empty()) bad("a table needs at least one field");
  if (defs.size() > 255) bad("too many fields");
  // 32 + 32 per field + 2: the 0x0D terminator and one zero byte. With 2 fields the header length
  // is 98, with 0x0D at offset 96.
  std::vector<char> header(kHeaderSize + kDescriptorSize * defs.size() + 2, 0);
  header[0] = 0x03;
  stampToday(header.data(), clock);
  // Starts at 1 for the deletion flag that leads each record.
  uint32_t recordLength = 1;
  std::set<std::string> names;
  for (size_t i = 0; i < defs.size(); ++i) {
    const FieldDef& f = defs[i];
    // Upper-casing before the set insert makes "name" and "NAME" count as duplicates.
    std::string name = platform::asciiUpper(f.name);
    if (!validFieldName(name)) bad("invalid field name \"" + f.name + "\"");
    if (!names.insert(name).second) bad("duplicate field name " + name);
    int len = f.len, dec = f.dec;
    switch (f.type) {
      case 'C':
        if (len < 1 || len > 65535) bad("invalid width of field " + name);
        break;
      case 'N':
        // Decimals must leave room for at least one digit and the point: a width of 10 allows at
        // most 8 decimals.
        if (len < 1 || len > 20 || dec < 0 || (dec > 0 && dec > len - 2))
          bad("invalid width or decimals of field " + name);
        break;
      // D and L widths are fixed whatever the definition asks for.
      case 'D': len = 8; dec = 0; break;
      case 'L': len = 1; dec = 0; break;
      default: bad(std::string("unsupported field type ") + f.type + " of field " + name);
    }
    char* d = header.data() + kHeaderSize + kDescriptorSize * i;
    std::memcpy(d, name.data(), name.size());
    d[11] = f.type;
    // Character fields wider than 255 keep the high byte in the decimals byte.
    d[16] = static_cast<char>(len & 0xFF);
    // A width of 300 is stored as 44 in byte 16 and 1 in byte 17; parseHeader() rebuilds 44 + 1 *
    // 256.
    d[17] = static_cast<char>(f.type == 'C' ? (len >> 8) : dec);
    recordLength += static_cast<uint32_t>(len);
  }
  // The record length is stored in 16 bits.
  if (recordLength > 65535) bad("record too long");
  header[header.size() - 2] = 0x0D;
  put32(header.data() + 4, 0);
  put16(header.data() + 8, static_cast<uint16_t>(header.size()));
  put16(header.data() + 10, static_cast<uint16_t>(recordLength));
  // The 0x1A lies outside the stored header length, so it sits where record 1 would start: the end
  // marker of an empty table.
  header.push_back(0x1A);

  platform::File file;
  if (!file.create(path)) throwFileError(kErrCreate, 1004, path, "create", std::strerror(file.errorCode()), file.errorCode());
  try {
    file.writeAt(0, header.data(), header.size());
    // The new table reaches stable storage before create() returns.
    file.sync();
  } catch (const std::system_error& e) {
    throwFileError(kErrCreate, 1004, path, "create", e.what(), e.code().value());
  }
}

// close() runs first, so a table already open is flushed and released before path_ and the mode
// change.
OpenResult DbfTable::open(const std::string& path, OpenMode mode, bool readOnly) {
  close();
  path_ = path;
  mode_ = mode;
  readOnly_ = readOnly;
  auto kind = mode == OpenMode::Shared ? platform::File::LockKind::Shared
                                       : platform::File::LockKind::Exclusive;
  while (true) {
    if (!file_.open(path, readOnly ? platform::File::Access::ReadOnly : platform::File::Access::ReadWrite)) {
      int err = file_.errorCode();
      // These two errno values mean another holder, so they become Refused instead of an
      // exception.
      if (err == EACCES || err == EBUSY) return OpenResult::Refused;
      throwFileError(kErrOpen, 1001, path, "open", std::strerror(err), err);
    }
    // A refused flock closes the handle, so a refused open keeps nothing open.
    if (!file_.tryFlock(kind)) {
      file_.close();
      return OpenResult::Refused;
    }
    // The file was replaced between the open and the lock: the new one is the table now.
    if (file_.stillAtPath()) break;
    file_.close();
  }
  // A damaged header closes the file, so the object is not left open with no valid fields.
  try {
    readHeader();
  } catch (...) {
    file_.close();
    throw;
  }
  // State starts at the blank phantom; an empty table stays there through goTo(0), any other moves
  // to record 1.
  record_.assign(recordLength_, ' ');
  recNo_ = recCount_ + 1;
  phantom_ = true;
  goTo(recCount_ ? 1 : 0);
  return OpenResult::Opened;
}

void DbfTable::readHeader() {
  // The header is read before the size: another station appends the record before it counts
  // it, so a count read first never exceeds the size read after it.
  char fixed[kHeaderSize];
  // The fixed part gives the header length, and only then is the whole header read.
  if (file_.readAt(0, fixed, kHeaderSize) < kHeaderSize)
    fail(kErrCorruption, "open", "file too short to be a table");
  uint16_t headerLength = le16(fixed + 8);
  // The max keeps the buffer at 32 bytes or more when the stored length is damaged; the check
  // below needs at least 65 bytes, which is one descriptor and its terminator.
  std::vector<char> header(std::max<size_t>(headerLength, kHeaderSize));
  size_t got = file_.readAt(0, header.data(), header.size());
  uint64_t size = file_.size();
  if (headerLength < kHeaderSize + kDescriptorSize + 1 || got < headerLength)
    fail(kErrCorruption, "open", "invalid header length " + std::to_string(headerLength));
  parseHeader(header, size);
}

void DbfTable::parseHeader(const std::vector<char>& header, uint64_t fileSize) {
  unsigned version = static_cast<unsigned char>(header[0]);
  // Only version 0x03 is read; the memo versions get a hint in the message.
  if (version != 0x03) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", version);
    fail(kErrUnsupported, "open", std::string("unsupported table version ") + hex +
                                      (version == 0x83 || version == 0x8B || version == 0xF5
                                           ? " (a table with memo fields)" : ""));
  }
  // Header length is in bytes 8–9, record length in 10–11 and the record count in 4–7.
  headerLength_ = le16(header.data() + 8);
  recordLength_ = le16(header.data() + 10);
  recCount_ = le32(header.data() + 4);
  fields_.clear();
  // Field offsets start after the deletion flag.
  uint32_t offset = 1;
  size_t pos = kHeaderSize;
  while (true) {
    // The loop ends only on a 0x0D found at a descriptor boundary inside the header.
    if (pos >= header.size()) fail(kErrCorruption, "open", "field list has no terminator");
    if (header[pos] == 0x0D) break;
    if (pos + kDescriptorSize > header.size())
      fail(kErrCorruption, "open", "field list runs past the header without its terminator");
    const char* d = header.data() + pos;
    // The name ends at the first NUL, or after 11 bytes.
    std::string name(d, strnlen(d, 11));
    // The type is upper-cased, so a lower-case type letter is read like an upper-case one.
    char type = static_cast<char>(std::toupper(static_cast<unsigned char>(d[11])));
    unsigned len = static_cast<unsigned char>(d[16]);
    unsigned dec = static_cast<unsigned char>(d[17]);
    if (!validFieldName(platform::asciiUpper(name)))
      fail(kErrCorruption, "open", "invalid field name in descriptor " +
                                       std::to_string((pos - kHeaderSize) / kDescriptorSize + 1));
    name = platform::asciiUpper(name);
    switch (type) {
      // For C the decimals byte is the width's high byte, as create() writes it.
      case 'C': len += dec * 256; dec = 0; break;
      case 'N':
        // Here N needs only decimals below the width, which is looser than what create() accepts.
        if (len == 0 || len > 20 || dec >= len)
          fail(kErrCorruption, "open", "invalid width of numeric field " + name);
        break;
      case 'D':
        if (len != 8) fail(kErrCorruption, "open", "invalid width of date field " + name);
        break;
      case 'L':
        if (len != 1) fail(kErrCorruption, "open", "invalid width of logical field " + name);
        break;
      default:
        fail(kErrUnsupported, "open", std::string("unsupported field type ") + d[11] +
                                          " of field " + name);
    }
    // Catches a C field whose two width bytes are both zero.
    if (len == 0) fail(kErrCorruption, "open", "field " + name + " has no width");
    fields_.push_back(Field{name, type, static_cast<uint16_t>(len), static_cast<uint8_t>(dec), offset});
    offset += len;
    pos += kDescriptorSize;
  }
  if (fields_.empty()) fail(kErrCorruption, "open", "table has no fields");
  // The record length must equal 1 plus the sum of the field widths.
  if (offset != recordLength_)
    fail(kErrCorruption, "open", "record length " + std::to_string(recordLength_) +
                                     " does not match the fields (" + std::to_string(offset) + ")");
  // A header length of 98 and 10 records of 21 bytes need 308 bytes; the 0x1A marker is not
  // required.
  uint64_t needed = headerLength_ + static_cast<uint64_t>(recCount_) * recordLength_;
  if (needed > fileSize)
    fail(kErrCorruption, "open", "header claims " + std::to_string(recCount_) +
                                     " records but the file holds fewer");
}

void DbfTable::close() {
  if (!file_.isOpen()) return;
  flush();
  if (headerDirty_) {
    if (mode_ == OpenMode::Exclusive) {
      // Exclusive: date and count are written together by writeCount().
      writeCount();
    } else if (file_.tryLockRange(kLockBase, 1, platform::File::LockKind::Exclusive)) {
      // Shared: the count belongs to whoever holds the append lock, so only the date is
      // stamped, and only under that lock.
      char head[4];
      file_.readAt(0, head, 4);
      stampToday(head, clock_);
      file_.writeAt(1, head + 1, 3);
      file_.unlockRange(kLockBase, 1);
    }
    headerDirty_ = false;
  }
  // Record, file and append locks go before the handle closes; the flush inside unlockAll() has
  // nothing left to write.
  unlockAll();
  file_.close();
  fields_.clear();
  block_.clear();
  blockCount_ = 0;
  recNo_ = 0;
  phantom_ = true;
}

// Linear scan comparing through toupper; the first match wins.
int DbfTable::fieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    const std::string& f = fields_[i].name;
    if (f.size() == name.size() &&
        std::equal(f.begin(), f.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        }))
      return static_cast<int>(i);
  }
  return -1;
}

// A short read keeps the count already known.
void DbfTable::refreshCount() {
  char buf[4];
  if (file_.readAt(4, buf, 4) == 4) recCount_ = le32(buf);
}

uint32_t DbfTable::recCount() {
  if (mode_ == OpenMode::Shared && file_.isOpen()) refreshCount();
  return recCount_;
}

void DbfTable::loadRecord(uint32_t recno) {
  if (mode_ == OpenMode::Exclusive) {
    // The block covers records blockFirst_ to blockFirst_ + blockCount_ - 1; a miss reads a fresh
    // block starting at recno.
    if (recno < blockFirst_ || recno >= blockFirst_ + blockCount_) {
      // The count is capped at the records left: with recCount_ 1000 and recno 900 it reads 101.
      // The max of 1 covers records longer than 64 KiB.
      uint32_t count = std::max<uint32_t>(1, kReadAheadBytes / recordLength_);
      count = std::min(count, recCount_ - recno + 1);
      block_.resize(static_cast<size_t>(count) * recordLength_);
      size_t got = file_.readAt(recordOffset(recno), block_.data(), block_.size());
      // A partial block keeps only whole records; less than one record is an error.
      if (got < recordLength_) fail(kErrRead, "read", "record " + std::to_string(recno) + " is missing");
      blockFirst_ = recno;
      blockCount_ = static_cast<uint32_t>(got / recordLength_);
    }
    std::memcpy(record_.data(), block_.data() + static_cast<size_t>(recno - blockFirst_) * recordLength_,
                recordLength_);
    return;
  }
  // Shared: every read goes to the file (through a view of it, which shows other stations'
  // writes at once without a system call per record).
  const uint64_t at = recordOffset(recno);
  if (at + recordLength_ > file_.mappedLength()) {
    // The view never reaches past the end of the file. It is renewed once the table has grown by
    // an eighth of it (a megabyte at least); records appended since are read from the file, so
    // that a run of appends does not map the whole table again for each.
    const uint64_t size = file_.size();
    const uint64_t viewed = file_.mappedLength();
    // A 16 MB view is renewed once the file has grown by 2 MB; a 4 MB view needs 1 MB of growth,
    // the kRemapBytes floor. A zero view is mapped the first time it is needed.
    if (at + recordLength_ <= size && (viewed == 0 || size - viewed >= std::max<uint64_t>(viewed / 8, kRemapBytes)))
      file_.mapForReading(size);
  }
  if (at + recordLength_ <= file_.mappedLength()) {
    std::memcpy(record_.data(), file_.mappedData() + at, recordLength_);
    return;
  }
  // Records past the view are read with a plain positioned read.
  if (file_.readAt(at, record_.data(), recordLength_) != recordLength_)
    fail(kErrRead, "read", "record " + std::to_string(recno) + " is missing");
}

bool DbfTable::goTo(uint32_t recno) {
  // A pending change is written to the record it belongs to before the buffer moves.
  flush();
  // A shared open reads the count again only when asked past it, so other stations' appends become
  // reachable.
  if (recno > recCount_ && mode_ == OpenMode::Shared) refreshCount();
  if (recno == 0 || recno > recCount_) {
    recNo_ = recCount_ + 1;
    phantom_ = true;
    record_.assign(recordLength_, ' ');
    return false;
  }
  recNo_ = recno;
  phantom_ = false;
  loadRecord(recno);
  return true;
}

// The view points into record_ and lasts until the buffer is reassigned; at() throws on a bad
// index.
std::string_view DbfTable::raw(int field) const {
  const Field& f = fields_.at(static_cast<size_t>(field));
  return std::string_view(record_.data() + f.offset, f.len);
}

double DbfTable::getNumber(int field) const { return parseNumber(raw(field)); }

Value DbfTable::get(int field) const {
  const Field& f = fields_.at(static_cast<size_t>(field));
  std::string_view r(record_.data() + f.offset, f.len);
  switch (f.type) {
    case 'N': return Value::number(parseNumber(r), f.len, f.dec);
    case 'D': return Value::date(julianFromDtos(r));
    // T, t, Y or y read as true; anything else, blank included, reads as false.
    case 'L': return Value::logical(r[0] == 'T' || r[0] == 't' || r[0] == 'Y' || r[0] == 'y');
    // C and any other type come back as the raw text, blanks kept.
    default: return Value::text(std::string(r));
  }
}

// Checks run in order: open, writable, on a real record, then locked when shared.
void DbfTable::requireWritable(const char* operation) const {
  if (!file_.isOpen()) fail(kErrNoTable, operation, "no table is open");
  if (readOnly_) fail(kErrReadOnly, operation, "the table is open read-only");
  if (phantom_) fail(kErrWrite, operation, "no current record (end of file)");
  if (mode_ == OpenMode::Shared && !fileLocked_ && !locks_.count(recNo_))
    fail(kErrUnlocked, operation, "record " + std::to_string(recNo_) + " is not locked");
}

void DbfTable::put(int field, const Value& value) {
  requireWritable("put");
  const Field& f = fields_.at(static_cast<size_t>(field));
  char* out = record_.data() + f.offset;
  // The Error carries the offending value as its argument.
  auto mismatch = [&] {
    ErrorInfo info;
    info.genCode = kErrDataType;
    info.subCode = 1020;
    info.subsystem = "DBFNTX";
    info.description = "data type error";
    info.fileName = path_;
    info.operation = "put " + f.name;
    info.args = {value};
    throw Error(std::move(info));
  };
  switch (f.type) {
    case 'C': {
      if (value.type() != Value::Type::Text) mismatch();
      const std::string& s = value.asText();
      // Text is cut or blank-padded to the width: "ABC" in a width of 5 becomes "ABC  ".
      size_t n = std::min<size_t>(s.size(), f.len);
      std::memcpy(out, s.data(), n);
      std::memset(out + n, ' ', f.len - n);
      break;
    }
    case 'N':
      if (value.type() != Value::Type::Number) mismatch();
      formatFixed(value.asNumber(), f.len, f.dec, out);
      break;
    case 'D': {
      if (value.type() != Value::Type::Date) mismatch();
      // dtos() always yields 8 characters, all blanks for the empty date.
      std::string s = dtos(value.asDate());
      std::memcpy(out, s.data(), 8);
      break;
    }
    case 'L':
      if (value.type() != Value::Type::Logical) mismatch();
      out[0] = value.asLogical() ? 'T' : 'F';
      break;
  }
  // Only the buffer changes here; the file is written at the next flush().
  dirty_ = true;
}

bool DbfTable::fits(int field, const Value& value) const {
  const Field& f = fields_.at(static_cast<size_t>(field));
  // Only text bound for a C field can fail to fit.
  if (f.type != 'C' || value.type() != Value::Type::Text) return true;
  const std::string& s = value.asText();
  // Trailing blanks do not count: "AB   " fits a width of 2, since its last non-blank index is 1,
  // but "ABC" does not.
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos || end < f.len;
}

// Bytes are stored with no type check, cut or blank-padded to the width.
void DbfTable::putRaw(int field, std::string_view bytes) {
  requireWritable("put");
  const Field& f = fields_.at(static_cast<size_t>(field));
  size_t n = std::min<size_t>(bytes.size(), f.len);
  std::memcpy(record_.data() + f.offset, bytes.data(), n);
  std::memset(record_.data() + f.offset + n, ' ', f.len - n);
  dirty_ = true;
}

void DbfTable::setDeleted(bool deleted) {
  requireWritable(deleted ? "delete" : "recall");
  // Byte 0 of the record is the deletion flag.
  record_[0] = deleted ? '*' : ' ';
  dirty_ = true;
}

void DbfTable::flush() {
  if (!dirty_) return;
  file_.writeAt(recordOffset(recNo_), record_.data(), recordLength_);
  // The read-ahead copy is refreshed too, so a later loadRecord() from the block returns the bytes
  // just written.
  if (recNo_ >= blockFirst_ && recNo_ < blockFirst_ + blockCount_)
    std::memcpy(block_.data() + static_cast<size_t>(recNo_ - blockFirst_) * recordLength_,
                record_.data(), recordLength_);
  dirty_ = false;
  // A written record makes close() or commit() restamp the header.
  headerDirty_ = true;
}

void DbfTable::discard() {
  if (!dirty_) return;
  dirty_ = false;
  // A real record is read back from the read-ahead block or the file; the phantom simply returns
  // to blanks.
  if (phantom_) record_.assign(recordLength_, ' ');
  else loadRecord(recNo_);
}

void DbfTable::writeCount() {
  char head[8];
  // Bytes 0–7 are read so the version byte and the header length's neighbours are written back
  // unchanged around the new date and count.
  file_.readAt(0, head, 8);
  stampToday(head, clock_);
  put32(head + 4, recCount_);
  file_.writeAt(0, head, 8);
  headerDirty_ = false;
}

void DbfTable::commit(Durability durability) {
  if (!file_.isOpen()) return;
  flush();
  if (headerDirty_ && mode_ == OpenMode::Exclusive) writeCount();
  // The fsync runs only when needsSync() reports something unsynced.
  if (durability == Durability::Durable && file_.needsSync()) file_.sync();
}

void DbfTable::sync() {
  if (file_.isOpen()) file_.sync();
}

bool DbfTable::appendBlank() {
  if (!file_.isOpen()) fail(kErrNoTable, "append", "no table is open");
  if (readOnly_) fail(kErrReadOnly, "append", "the table is open read-only");
  flush();
  const bool sharedOpen = mode_ == OpenMode::Shared;
  // The append lock is taken here only when lockAppend() has not already taken it, and only then
  // released here.
  const bool takeLock = sharedOpen && !appendHeld_;
  if (takeLock && !file_.tryLockRange(kLockBase, 1, platform::File::LockKind::Exclusive)) return false;
  // Reading the count under the append lock keeps two stations from using the same record number.
  if (sharedOpen) refreshCount();
  uint32_t recno = recCount_ + 1;
  // The new record lands over the old 0x1A marker and is followed by a fresh marker.
  std::string blank(recordLength_ + 1u, ' ');
  blank.back() = 0x1A;
  try {
    file_.writeAt(recordOffset(recno), blank.data(), blank.size());
    // The record is written before the count, the order the header comment on readHeader() relies
    // on.
    recCount_ = recno;
    char count[4];
    put32(count, recCount_);
    file_.writeAt(4, count, 4);
  } catch (...) {
    if (takeLock) file_.unlockRange(kLockBase, 1);
    throw;
  }
  if (sharedOpen) {
    // The appended record is locked for its writer before the append lock goes.
    if (!fileLocked_) {
      // As in lockRecord(), earlier record locks are released and the new record becomes the only
      // one locked.
      for (uint32_t r : locks_) file_.unlockRange(kLockBase + r, 1);
      locks_.clear();
      file_.tryLockRange(kLockBase + recno, 1, platform::File::LockKind::Exclusive);
      locks_.insert(recno);
    }
    if (takeLock) file_.unlockRange(kLockBase, 1);
  }
  headerDirty_ = true;
  recNo_ = recno;
  phantom_ = false;
  record_.assign(recordLength_, ' ');
  // The read-ahead block is dropped because the record count has changed.
  blockCount_ = 0;
  return true;
}

void DbfTable::appendRecords(std::string_view records) {
  if (mode_ != OpenMode::Exclusive) fail(kErrShared, "append", "bulk append needs an exclusive open");
  // A zero-length input writes nothing after the flush; any remainder is refused before any write.
  if (records.size() % recordLength_) fail(kErrDataWidth, "append", "partial record in bulk append");
  flush();
  uint32_t n = static_cast<uint32_t>(records.size() / recordLength_);
  if (n == 0) return;
  std::string buf(records);
  buf.push_back(0x1A);
  // The records start at the old end marker, and the new 0x1A follows them.
  file_.writeAt(recordOffset(recCount_ + 1), buf.data(), buf.size());
  recCount_ += n;
  writeCount();
  blockCount_ = 0;
}

bool DbfTable::lockRecord(uint32_t recno) {
  if (!file_.isOpen()) fail(kErrNoTable, "lock", "no table is open");
  if (mode_ == OpenMode::Exclusive || fileLocked_) return true;
  // Already the sole lock: the record is read again, unless it has an unwritten change that a
  // reload would lose.
  if (locks_.count(recno) && locks_.size() == 1) {
    if (recno == recNo_ && !dirty_) loadRecord(recno);
    return true;
  }
  flush();
  // Other locks are released before the request, so a refusal leaves this table with no record
  // lock.
  for (uint32_t r : locks_) file_.unlockRange(kLockBase + r, 1);
  locks_.clear();
  if (!file_.tryLockRange(kLockBase + recno, 1, platform::File::LockKind::Exclusive)) return false;
  locks_.insert(recno);
  // Read again after the lock is granted, so the buffer shows the latest version of the record.
  if (recno == recNo_ && !phantom_) loadRecord(recno);
  return true;
}

bool DbfTable::lockFile() {
  if (!file_.isOpen()) fail(kErrNoTable, "lock", "no table is open");
  if (mode_ == OpenMode::Exclusive || fileLocked_) return true;
  flush();
  for (uint32_t r : locks_) file_.unlockRange(kLockBase + r, 1);
  locks_.clear();
  // This range overlaps every record lock byte, so it is refused while another station holds any
  // record lock.
  if (!file_.tryLockRange(kLockBase + 1, kFileLockLength, platform::File::LockKind::Exclusive))
    return false;
  fileLocked_ = true;
  refreshCount();
  if (!phantom_ && recNo_ <= recCount_) loadRecord(recNo_);
  return true;
}

bool DbfTable::lockAppend() {
  if (!file_.isOpen()) fail(kErrNoTable, "lock", "no table is open");
  if (mode_ == OpenMode::Exclusive || appendHeld_) return true;
  if (!file_.tryLockRange(kLockBase, 1, platform::File::LockKind::Exclusive)) return false;
  appendHeld_ = true;
  // The count is read again under the lock, since no one else can append now.
  refreshCount();
  return true;
}

void DbfTable::unlockAppend() {
  if (appendHeld_ && file_.isOpen()) file_.unlockRange(kLockBase, 1);
  appendHeld_ = false;
}

bool DbfTable::isLocked(uint32_t recno) const {
  return mode_ == OpenMode::Exclusive || fileLocked_ || locks_.count(recno) > 0;
}

void DbfTable::unlockAll() {
  if (!file_.isOpen()) return;
  // Flushing before release writes a pending change while its lock is still held.
  flush();
  for (uint32_t r : locks_) file_.unlockRange(kLockBase + r, 1);
  locks_.clear();
  if (fileLocked_) file_.unlockRange(kLockBase + 1, kFileLockLength);
  fileLocked_ = false;
  unlockAppend();
}

void DbfTable::pack(const std::function<void(uint32_t, uint32_t)>& remap) {
  if (mode_ != OpenMode::Exclusive) fail(kErrShared, "pack", "the table must be open exclusively");
  flush();
  std::vector<char> rec(recordLength_);
  uint32_t kept = 0;
  // Records are compacted in place: kept never exceeds r, so no write overtakes an unread record.
  // With record 2 deleted out of 4, record 3 moves to 2 and 4 to 3, and remap is called with
  // (1,1), (3,2) and (4,3).
  for (uint32_t r = 1; r <= recCount_; ++r) {
    file_.readAt(recordOffset(r), rec.data(), recordLength_);
    if (rec[0] == '*') continue;
    ++kept;
    if (kept != r) file_.writeAt(recordOffset(kept), rec.data(), recordLength_);
    if (remap) remap(r, kept);
  }
  recCount_ = kept;
  char eof = 0x1A;
  // A new end marker follows the last kept record, and the file is cut just after it.
  file_.writeAt(recordOffset(kept + 1), &eof, 1);
  file_.truncate(recordOffset(kept + 1) + 1);
  writeCount();
  blockCount_ = 0;
  goTo(kept ? 1 : 0);
}

void DbfTable::zap() {
  if (mode_ != OpenMode::Exclusive) fail(kErrShared, "zap", "the table must be open exclusively");
  // A pending change is dropped, not written, since its record is about to vanish.
  dirty_ = false;
  recCount_ = 0;
  char eof = 0x1A;
  file_.writeAt(headerLength_, &eof, 1);
  // What remains is the header plus the 0x1A marker.
  file_.truncate(headerLength_ + 1u);
  writeCount();
  blockCount_ = 0;
  goTo(0);
}

}  // namespace xbase
