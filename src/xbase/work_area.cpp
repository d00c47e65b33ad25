/*
 * Runs one work area over a DbfTable and its NTX orders. Every move first writes any pending
 * record change through flushRecord, which also updates the index keys. It then sets BOF, EOF and
 * FOUND and calls afterMove, so each related child area seeks its key. beginChange notes each
 * order's old key before the first put or delete of a record, and append marks the new record so
 * its keys are inserted instead. In a controlling order, navigation walks the index cursor and
 * finds the record's key again whenever a write or goTo may have moved the record away from it.
 */
#include "xbase/work_area.h"

#include <cstring>
#include <optional>

#include "platform/host_path.h"
#include "xbase/error.h"
#include "xbase/workspace.h"

namespace xbase {

namespace {
// Takes the part after the last '/', drops the extension after the last dot unless the dot is the
// first character, and upper-cases the rest: "data/cust.dbf" gives "CUST".
std::string aliasFromPath(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  return platform::asciiUpper(name);
}

}  // namespace

WorkArea::WorkArea(Workspace& workspace, int number) : workspace_(workspace), number_(number) {}

WorkArea::~WorkArea() {
  try {
    // close can throw while writing a pending record; the destructor swallows that, so destruction
    // never throws.
    close();
  } catch (...) {
  }
}

OpenResult WorkArea::use(const std::string& path, OpenMode mode, const std::string& alias, bool readOnly) {
  close();
  std::string name = platform::asciiUpper(alias.empty() ? aliasFromPath(path) : alias);
  // Only another area holding the name is refused; this area's own, just-cleared alias is never a
  // conflict.
  if (WorkArea* other = workspace_.find(name); other && other != this)
    throwEngineError(kErrDupAlias, "use", "alias already in use: " + name, path);
  netErr_ = false;
  table_.setClock(workspace_.clock());
  if (table_.open(path, mode, readOnly) == OpenResult::Refused) {
    netErr_ = true;
    return OpenResult::Refused;
  }
  alias_ = name;
  workspace_.touch();
  // An empty table opens at the phantom record, so both BOF and EOF are set.
  bof_ = eof_ = table_.atPhantom();
  found_ = false;
  return OpenResult::Opened;
}

void WorkArea::close() {
  if (!table_.isOpen()) return;
  // The pending change is written before the orders are cleared, so the indexes still receive its
  // keys.
  flushRecord();
  clearIndexes();
  relations_.clear();
  table_.close();
  alias_.clear();
  workspace_.touch();
  bof_ = eof_ = true;
  found_ = false;
  changing_ = appended_ = false;
}

// ---------------------------------------------------------------------------------------------
// Orders

void WorkArea::computeKey(Order& order, std::string& out) {
  out.clear();
  order.key(*this, out);
  // Keys shorter than the index key size are padded with blanks and longer ones are cut, so every
  // key compared is exactly keySize bytes.
  out.resize(order.index->keySize(), ' ');
}

std::string WorkArea::currentKey(int order) {
  std::string out;
  computeKey(orders_.at(static_cast<size_t>(order - 1)), out);
  return out;
}

uint16_t WorkArea::probeKeySize(const KeyFunction& key, const std::string& path) {
  // The key size is the length of the key of a record (the blank one when there is none).
  table_.goTo(table_.recCount() ? 1 : 0);
  std::string probe;
  key(*this, probe);
  // An empty key, or one longer than NtxIndex::kMaxKeySize, is refused with a data width error
  // naming the file.
  if (probe.empty() || probe.size() > NtxIndex::kMaxKeySize)
    throwEngineError(kErrDataWidth, "index", "invalid key length " + std::to_string(probe.size()), path);
  return static_cast<uint16_t>(probe.size());
}

void WorkArea::buildIndexFile(const std::string& path, const std::string& expression,
                              const KeyFunction& key, uint16_t keySize, bool keepExisting) {
  std::string buf;
  // The builder asks for each record number in turn; the callback moves to that record and writes
  // exactly keySize bytes, padded with blanks.
  NtxIndex::build(path, expression, keySize, table_.recCount(), [&](uint32_t recno, char* out) {
    table_.goTo(recno);
    buf.clear();
    key(*this, buf);
    buf.resize(keySize, ' ');
    std::memcpy(out, buf.data(), keySize);
  }, keepExisting ? NtxIndex::Publish::IfAbsent : NtxIndex::Publish::Replace);
}

void WorkArea::createIndex(const std::string& path, const std::string& expression, KeyFunction key,
                           bool keepExisting) {
  if (!table_.isOpen()) throwEngineError(kErrNoTable, "index", "no table is open", path);
  flushRecord();
  // With no key function given, the key is compiled from the expression text.
  if (!key) key = workspace_.compileKey(expression, *this);
  const uint32_t saved = table_.recNo();
  buildIndexFile(path, expression, key, probeKeySize(key, path), keepExisting);
  table_.goTo(saved);
  // Dropping the existing orders makes the new file the only order; openIndex then makes it
  // controlling and goes to the top.
  clearIndexes();
  openIndex(path, std::move(key));
}

void WorkArea::openIndex(const std::string& path, KeyFunction key) {
  if (!table_.isOpen()) throwEngineError(kErrNoTable, "set index", "no table is open", path);
  flushRecord();
  auto index = std::make_unique<NtxIndex>();
  index->open(path, table_.shared(), table_.readOnly());
  if (!key) key = workspace_.compileKey(index->expression(), *this);
  orders_.push_back(Order{std::move(index), std::move(key), path, {}, {}});
  orders_.back().expression = orders_.back().index->expression();
  // Only the first order opened takes control and repositions the area; later files leave the
  // controlling order and the record alone.
  if (controlling_ == 0) {
    controlling_ = 1;
    goTop();
  }
}

void WorkArea::clearIndexes() {
  flushRecord();
  orders_.clear();
  controlling_ = 0;
  cursorSynced_ = false;
}

void WorkArea::setOrder(int order) {
  if (order < 0 || order > orderCount()) throwEngineError(kErrNoOrder, "set order", "no such order " + std::to_string(order));
  flushRecord();
  controlling_ = order;
  cursorSynced_ = false;
}

void WorkArea::rebuildOrders() {
  // Each order is closed and its file rebuilt from its own key function at its old key size, then
  // reopened; the controlling order number is restored at the end.
  std::vector<Order> old = std::move(orders_);
  int controlling = controlling_;
  orders_.clear();
  controlling_ = 0;
  for (Order& o : old) {
    const uint16_t keySize = o.index->keySize();
    o.index->close();
    buildIndexFile(o.path, o.expression, o.key, keySize);
    auto index = std::make_unique<NtxIndex>();
    index->open(o.path, table_.shared());
    orders_.push_back(Order{std::move(index), std::move(o.key), o.path, o.expression, {}});
  }
  controlling_ = controlling;
}

// ---------------------------------------------------------------------------------------------
// Navigation

void WorkArea::afterMove() {
  for (Relation& r : relations_) {
    WorkArea& child = workspace_.area(r.child);
    if (!child.isOpen()) continue;
    // A parent at the phantom record puts each child at its phantom record too; otherwise the
    // child does a plain seek, so a missing key leaves it at EOF.
    if (table_.atPhantom()) {
      child.goTo(0);
      continue;
    }
    scratch_.clear();
    r.key(*this, scratch_);
    child.seek(scratch_, false);
  }
}

void WorkArea::toPhantom() {
  table_.goTo(0);
  eof_ = true;
  cursorSynced_ = false;
}

void WorkArea::positionFromCursor(bool ok) {
  // Success needs both a cursor position and a readable record; anything else ends at the phantom
  // record with EOF set.
  if (ok && table_.goTo(index(controlling_).recno())) {
    eof_ = false;
    cursorSynced_ = true;
  } else {
    toPhantom();
  }
}

bool WorkArea::syncCursor() {
  NtxIndex& ix = index(controlling_);
  // Fast path: the cursor still stands on this record, so the index is not searched again.
  if (cursorSynced_ && ix.positioned() && ix.recno() == table_.recNo()) return true;
  std::string key = currentKey(controlling_);
  // The lookup uses both key and record number; it fails when the record's key is no longer in the
  // index.
  cursorSynced_ = ix.locate(key, table_.recNo());
  return cursorSynced_;
}

void WorkArea::goTop() {
  if (!table_.isOpen()) return;
  flushRecord();
  found_ = false;
  if (controlling_) positionFromCursor(index(controlling_).first());
  else if (!table_.goTo(1)) toPhantom();
  else eof_ = false;
  // An empty table or order leaves BOF and EOF both set.
  bof_ = eof_;
  afterMove();
}

void WorkArea::goBottom() {
  if (!table_.isOpen()) return;
  flushRecord();
  found_ = false;
  if (controlling_) positionFromCursor(index(controlling_).last());
  else if (!table_.goTo(table_.recCount())) toPhantom();
  else eof_ = false;
  bof_ = eof_;
  afterMove();
}

void WorkArea::goTo(uint32_t recno) {
  if (!table_.isOpen()) return;
  flushRecord();
  found_ = false;
  table_.goTo(recno);
  eof_ = table_.atPhantom();
  // BOF is set only when the table is known to hold no records, not merely because the number was
  // out of range.
  bof_ = eof_ && table_.knownRecCount() == 0;
  cursorSynced_ = false;
  afterMove();
}

void WorkArea::skip(long count) {
  if (!table_.isOpen()) return;
  flushRecord();
  found_ = false;
  if (count == 0) {
    // A zero skip rereads the current record and refreshes the relations, leaving BOF, EOF and the
    // cursor as they were.
    table_.goTo(table_.recNo());
    afterMove();
    return;
  }
  bof_ = false;
  // Many steps at once read the index under one lock, taken again every few milliseconds.
  std::optional<NtxIndex::ReadBatch> batch;
  // Single steps take no batch; only multi-step skips in an index hold the batched read.
  if (controlling_ && (count > 1 || count < -1)) batch.emplace(index(controlling_));
  if (count > 0) {
    for (long i = 0; i < count && !eof_; ++i) {
      if (!controlling_) {
        if (!table_.goTo(table_.recNo() + 1)) toPhantom();
        continue;
      }
      NtxIndex& ix = index(controlling_);
      bool on = syncCursor();
      // When the record's key is no longer in the index, the cursor already stands after it.
      positionFromCursor(on ? ix.next() : ix.positioned());
    }
  } else {
    for (long i = 0; i < -count; ++i) {
      // Stepping back from the phantom record goes to the last record; with none, BOF is set as
      // well.
      if (table_.atPhantom()) {
        if (!controlling_) {
          if (table_.goTo(table_.recCount())) eof_ = false;
          else bof_ = true;
        } else {
          positionFromCursor(index(controlling_).last());
          if (eof_) bof_ = true;
        }
        continue;
      }
      bool moved;
      if (!controlling_) {
        // In natural order, record 1 has nothing before it, so the move fails and the first-record
        // handling below applies.
        moved = table_.recNo() > 1 && table_.goTo(table_.recNo() - 1);
      } else {
        NtxIndex& ix = index(controlling_);
        syncCursor();
        // When the record's key was not found, the cursor stands on no entry, so the last key is
        // taken.
        moved = ix.positioned() ? ix.prev() : ix.last();
        if (moved) moved = table_.goTo(ix.recno());
      }
      if (!moved) {
        // Stepping before the first record leaves the first record current with BOF set.
        if (controlling_) positionFromCursor(index(controlling_).first());
        else if (!table_.goTo(1)) toPhantom();
        bof_ = true;
        break;
      }
      eof_ = false;
    }
  }
  afterMove();
}

bool WorkArea::seek(const std::string& key, bool soft) {
  if (!table_.isOpen()) throwEngineError(kErrNoTable, "seek", "no table is open");
  if (!controlling_) throwEngineError(kErrNoOrder, "seek", "no controlling order", table_.path());
  flushRecord();
  bool exact = false;
  NtxIndex& ix = index(controlling_);
  bool ok = ix.seek(key, exact);
  found_ = ok && exact;
  // A plain seek lands only on an exact match; a soft seek also stops on the next greater key;
  // otherwise the area goes to the phantom record.
  positionFromCursor(found_ || (soft && ok));
  bof_ = false;
  afterMove();
  return found_;
}

// ---------------------------------------------------------------------------------------------
// Changes

Value WorkArea::get(std::string_view name) const {
  int i = table_.fieldIndex(name);
  if (i < 0) throwEngineError(kErrNoVar, "field", "no such field " + std::string(name), table_.path());
  return table_.get(i);
}

void WorkArea::beginChange() {
  // Old keys are noted once per record change; an appended record has no index entries yet, so
  // nothing is noted for it.
  if (changing_ || appended_) return;
  for (Order& o : orders_) computeKey(o, o.oldKey);
  changing_ = true;
}

void WorkArea::put(int field, const Value& value) {
  beginChange();
  table_.put(field, value);
}

void WorkArea::put(std::string_view name, const Value& value) {
  int i = table_.fieldIndex(name);
  if (i < 0) throwEngineError(kErrNoVar, "field", "no such field " + std::string(name), table_.path());
  put(i, value);
}

void WorkArea::putWhole(std::string_view name, const Value& value) {
  const int i = table_.fieldIndex(name);
  if (i < 0) throwEngineError(kErrNoVar, "field", "no such field " + std::string(name), table_.path());
  // The width check comes before any put, so the error leaves the record and its noted keys
  // untouched.
  if (!table_.fits(i, value))
    throwEngineError(kErrDataWidth, "put " + std::string(name),
                     "the value is longer than the field (" + std::to_string(table_.fields()[static_cast<size_t>(i)].len) +
                         " characters)",
                     table_.path());
  put(i, value);
}

void WorkArea::setDeleted(bool deleted) {
  beginChange();
  table_.setDeleted(deleted);
}

void WorkArea::flushRecord() {
  if (!table_.isOpen()) return;
  // With nothing written and no append pending, only the change flag is cleared.
  if (!table_.dirty() && !appended_) {
    changing_ = false;
    return;
  }
  const bool wasAppended = appended_;
  table_.flush();
  const uint32_t recno = table_.recNo();
  for (size_t i = 0; i < orders_.size(); ++i) {
    Order& o = orders_[i];
    computeKey(o, scratch_);
    // Appended records are inserted; changed records replace their old key only where it moved;
    // orders whose key stayed the same are skipped.
    if (wasAppended) {
      o.index->insert(scratch_, recno);
    } else if (scratch_ != o.oldKey) {
      o.index->replace(o.oldKey, scratch_, recno);
    } else {
      continue;
    }
    // A rewritten key in the controlling order may have moved the record, so the cursor must be
    // located again before the next step.
    if (static_cast<int>(i) + 1 == controlling_) cursorSynced_ = false;
  }
  changing_ = false;
  appended_ = false;
}

void WorkArea::restoreKeys() {
  if (!table_.isOpen() || eof_) return;
  flushRecord();
  const uint32_t recno = table_.recNo();
  for (Order& o : orders_) {
    computeKey(o, scratch_);
    o.index->replace(scratch_, scratch_, recno);  // one change: the key is never missing
  }
  cursorSynced_ = false;
}

uint32_t WorkArea::keyPosition() {
  if (!table_.isOpen() || eof_) return 0;
  flushRecord();
  // In natural order the position is simply the record number.
  if (controlling_ == 0) return table_.recNo();
  Order& o = orders_[static_cast<size_t>(controlling_ - 1)];
  computeKey(o, scratch_);
  return o.index->keyPosition(scratch_, table_.recNo());
}

bool WorkArea::append() {
  if (!table_.isOpen()) throwEngineError(kErrNoTable, "append", "no table is open");
  flushRecord();
  netErr_ = false;
  // A refused append is reported through netErr; the pending change was already written by
  // flushRecord above.
  if (!table_.appendBlank()) {
    netErr_ = true;
    return false;
  }
  // Setting both flags makes beginChange skip the old keys and flushRecord insert the new ones.
  appended_ = true;
  changing_ = true;
  eof_ = bof_ = found_ = false;
  cursorSynced_ = false;
  return true;
}

bool WorkArea::lockRecord(uint32_t recno) {
  flushRecord();
  return table_.lockRecord(recno);
}

bool WorkArea::lockFile() {
  flushRecord();
  return table_.lockFile();
}

void WorkArea::discardChanges() {
  if (!table_.isOpen()) return;
  try {
    table_.discard();
  } catch (const std::exception&) {
    // The record cannot be read again either; the buffer is forgotten all the same.
  }
  changing_ = appended_ = false;
}

void WorkArea::commit(Durability durability) {
  flushRecord();
  // The table is always written first with Deferred. Only with Durable are the table and index
  // files that need it synced together afterwards.
  table_.commit(Durability::Deferred);
  if (durability == Durability::Deferred) return;
  // Only the files this commit changed, all at once.
  std::vector<platform::File*> changed;
  if (table_.file().needsSync()) changed.push_back(&table_.file());
  for (Order& o : orders_)
    if (o.index->file().needsSync()) changed.push_back(&o.index->file());
  platform::syncTogether(changed);
}

void WorkArea::unlock() {
  flushRecord();
  table_.unlockAll();
}

void WorkArea::pack() {
  flushRecord();
  table_.pack();
  // Packing and zapping change record numbers, so every order is rebuilt before going back to the
  // top.
  rebuildOrders();
  goTop();
}

void WorkArea::zap() {
  flushRecord();
  table_.zap();
  rebuildOrders();
  goTop();
}

void WorkArea::setRelation(int childArea, KeyFunction key, std::string expression) {
  workspace_.area(childArea);  // validates the number
  relations_.push_back(Relation{childArea, std::move(key), std::move(expression)});
  // Calling afterMove applies the new relation at once, and every other relation of this area
  // along with it.
  afterMove();
}

void WorkArea::clearRelations() { relations_.clear(); }

std::vector<WorkArea::RelationInfo> WorkArea::relations() const {
  std::vector<RelationInfo> out;
  // Key functions are left out; only the child area number and the expression text are returned.
  for (const Relation& r : relations_) out.push_back(RelationInfo{r.child, r.expression});
  return out;
}

}  // namespace xbase
