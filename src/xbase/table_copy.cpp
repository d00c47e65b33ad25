#include "xbase/table_copy.h"

#include <cstring>
#include <exception>
#include <system_error>
#include <vector>

#include "platform/file.h"
#include "xbase/dbf_table.h"
#include "xbase/error.h"
#include "xbase/record_kept.h"

namespace xbase {

namespace {

// The new table, filled under a temporary name in large appends; done() syncs it and renames it
// over the target. Any failure throws Error for the target, and a copy not done leaves no file
// behind.
class CopiedTable {
 public:
  CopiedTable(std::string path, const DbfTable& source, const platform::Clock* clock)
      : path_(std::move(path)), temporary_(platform::temporaryNameBeside(path_)) {
    std::vector<FieldDef> fields;
    for (const Field& f : source.fields()) fields.push_back({f.name, f.type, f.len, f.dec});
    try {
      guarded([&] {
        DbfTable::create(temporary_, fields, clock);
        table_.open(temporary_, OpenMode::Exclusive);
        table_.setClock(clock);
      });
    } catch (...) {
      discard();
      throw;
    }
    recordLength_ = table_.recordLength();
  }
  ~CopiedTable() {
    if (!renamed_) discard();
  }
  CopiedTable(const CopiedTable&) = delete;
  CopiedTable& operator=(const CopiedTable&) = delete;

  // The source's current record, unmarked.
  void add(const char* record) {
    pending_.append(record, recordLength_);
    pending_[pending_.size() - recordLength_] = ' ';
    if (pending_.size() >= kBlock) flush();
  }
  void done() {
    flush();
    guarded([&] {
      table_.commit(Durability::Durable);
      table_.close();
    });
    int code = 0;
    if (!platform::renameFile(temporary_, path_, code)) fail(std::strerror(code), code);
    renamed_ = true;
  }

 private:
  [[noreturn]] void fail(const std::string& why, int code) { throwFileError(kErrWrite, 1011, path_, "copy to", why, code); }
  template <typename Step>
  void guarded(const Step& step) {
    try {
      step();
    } catch (const std::system_error& e) {
      fail(std::strerror(e.code().value()), e.code().value());
    } catch (const Error& e) {
      fail(e.info().osCode ? std::strerror(e.info().osCode) : e.info().description, e.info().osCode);
    }
  }
  void flush() {
    if (pending_.empty()) return;
    guarded([&] { table_.appendRecords(pending_); });
    pending_.clear();
  }
  // Closes and removes the temporary file (a creation that failed may have left part of it).
  void discard() {
    try {
      table_.close();
    } catch (const std::exception&) {
      // the file goes in any case
    }
    int ignored = 0;
    platform::removeFile(temporary_, ignored);
  }

  static constexpr size_t kBlock = 64 * 1024;
  std::string path_;
  std::string temporary_;
  DbfTable table_;
  size_t recordLength_ = 0;
  std::string pending_;
  bool renamed_ = false;
};

}  // namespace

uint32_t copyToTable(WorkArea& area, const std::string& tablePath, const TableCopyRange& range,
                     const platform::Clock* clock) {
  return withRecordKept(area, [&] {
    uint32_t count = 0;
    CopiedTable out(tablePath, area.table(), clock);
    for (area.seek(range.fromKey, true); !area.eof() && range.within(); area.skip()) {
      if (range.wanted && !range.wanted()) continue;
      out.add(area.table().recordData());
      ++count;
    }
    out.done();
    return count;
  });
}

}  // namespace xbase
