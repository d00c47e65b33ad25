// A work area: one open table with its NTX orders (one of them controlling, or natural order),
// its relations to child areas, and the navigation state of xBase (BOF, EOF, FOUND). Index keys
// are kept up to date when a changed or appended record is written: before the first change of
// a record its keys are noted, and when the record is written every order whose key moved gets
// the old key removed and the new one inserted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "xbase/dbf_table.h"
#include "xbase/ntx_index.h"

namespace xbase {

class WorkArea;
class Workspace;

// Produces the key of the current record of the area into out (cut or padded by the caller).
using KeyFunction = std::function<void(WorkArea& area, std::string& out)>;

class WorkArea {
 public:
  WorkArea(Workspace& workspace, int number);
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  int number() const { return number_; }
  const std::string& alias() const { return alias_; }
  bool isOpen() const { return table_.isOpen(); }
  DbfTable& table() { return table_; }
  const DbfTable& table() const { return table_; }
  Workspace& workspace() { return workspace_; }

  // Opens a table into this area (closing what it held) under alias (upper-cased; the file
  // name when empty). A refused open sets netErr() and returns Refused; a missing or damaged
  // file, or an alias used by another area, throws Error.
  OpenResult use(const std::string& path, OpenMode mode, const std::string& alias = {},
                 bool readOnly = false);
  void close();
  // The network-error result of the last open or append.
  bool netErr() const { return netErr_; }

  // Orders. createIndex builds the file in bulk over all records and makes it the only order;
  // openIndex adds an existing file, its key compiled by the workspace's key compiler unless a
  // key function is given. Orders are numbered from 1; 0 is natural order.
  // keepExisting: an index file that another process put at path meanwhile is opened instead.
  void createIndex(const std::string& path, const std::string& expression, KeyFunction key = {},
                   bool keepExisting = false);
  void openIndex(const std::string& path, KeyFunction key = {});
  void clearIndexes();
  void setOrder(int order);
  int order() const { return controlling_; }
  int orderCount() const { return static_cast<int>(orders_.size()); }
  NtxIndex& index(int order) { return *orders_.at(static_cast<size_t>(order - 1)).index; }
  // The key of the current record in the given order (1-based), exactly key-size bytes.
  std::string currentKey(int order);

  // Navigation in the controlling order.
  void goTop();
  void goBottom();
  void skip(long count = 1);
  void goTo(uint32_t recno);
  // Seeks key in the controlling order (compared over the length of key). On no match a soft
  // seek stops on the next greater key or at end of file, a plain seek at end of file.
  bool seek(const std::string& key, bool soft = false);
  bool bof() const { return bof_; }
  bool eof() const { return eof_; }
  bool found() const { return found_; }
  uint32_t recNo() const { return table_.recNo(); }
  uint32_t recCount() { return table_.recCount(); }

  // Fields of the current record.
  int fieldIndex(std::string_view name) const { return table_.fieldIndex(name); }
  Value get(int field) const { return table_.get(field); }
  Value get(std::string_view name) const;
  void put(int field, const Value& value);
  void put(std::string_view name, const Value& value);
  // Stores a value that must not be cut (a code, a key, a password hash): throws Error (data
  // width, naming the field and the file) when a text is longer than its character field,
  // leaving the record as it was. put() cuts such a text, as stored expressions expect.
  void putWhole(std::string_view name, const Value& value);
  bool deleted() const { return table_.deleted(); }
  void setDeleted(bool deleted);

  // Appends a blank record, current and locked. False (netErr) when the append is refused.
  bool append();
  bool lockRecord(uint32_t recno);
  bool lockRecord() { return lockRecord(recNo()); }
  bool lockFile();
  // Writes the current record (keys included) and, with Durable, syncs table and indexes.
  void commit(Durability durability);
  void unlock();
  // Exclusive only: remove deleted records (or all) and rebuild every open order.
  void pack();
  void zap();

  // Relations: after every move of this area, the child area seeks the key computed here.
  // expression is the key's text, as the error log lists it.
  void setRelation(int childArea, KeyFunction key, std::string expression = {});
  void clearRelations();
  struct RelationInfo {
    int child;
    std::string expression;
  };
  std::vector<RelationInfo> relations() const;

  // Writes a pending record change and brings the indexes up to date.
  void flushRecord();
  // Forgets a pending change whose write failed, so that closing does not try it again. An
  // index may then lack the record's new key: verify finds it, an exclusive open rebuilds it.
  void discardChanges();
  // Puts the current record's key into every open order, replacing any entry it has there: an
  // index that lost the key of an append interrupted between the table and the index gets it
  // back.
  void restoreKeys();
  // The current record's position (from 1) in the controlling order, its record number in
  // natural order; 0 at the end of the table.
  uint32_t keyPosition();

 private:
  struct Order {
    std::unique_ptr<NtxIndex> index;
    KeyFunction key;
    std::string path;
    std::string expression;
    std::string oldKey;
  };
  struct Relation {
    int child;
    KeyFunction key;
    std::string expression;
  };

  void beginChange();
  void computeKey(Order& order, std::string& out);
  void afterMove();
  void toPhantom();
  void positionFromCursor(bool ok);
  bool syncCursor();
  void rebuildOrders();
  uint16_t probeKeySize(const KeyFunction& key, const std::string& path);
  void buildIndexFile(const std::string& path, const std::string& expression, const KeyFunction& key,
                      uint16_t keySize, bool keepExisting = false);

  Workspace& workspace_;
  int number_;
  std::string alias_;
  DbfTable table_;
  std::vector<Order> orders_;
  int controlling_ = 0;
  std::vector<Relation> relations_;
  bool bof_ = true;
  bool eof_ = true;
  bool found_ = false;
  bool netErr_ = false;
  bool changing_ = false;
  bool appended_ = false;
  bool cursorSynced_ = false;
  std::string scratch_;
};

}  // namespace xbase
