/*
 * Shows a work area's records in a Qt table view. On each reload the model stores the record
 * numbers of its rows, in the area's current order and under an optional key prefix. Each row's
 * cells are loaded lazily by moving the area to that record and back. Selecting, double-clicking
 * or right-clicking a row moves the area to its record. follow() moves the highlight to the area's
 * record with the selection signals blocked. Every read of other records puts the area back where
 * it stood.
 */
#include "ui/browse.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <unordered_map>

#include "ui/qt_text.h"
#include "xbase/picture.h"
#include "xbase/value_text.h"

namespace ui {

namespace {

// Where an area stood, to be put back after reading other records.
struct Place {
  uint32_t recno;
  bool eof;
};

Place placeOf(xbase::WorkArea& area) { return {area.recNo(), area.eof()}; }

void restore(xbase::WorkArea& area, const Place& p) {
  // goTo(0) stands for the end-of-file place, as goTop and goBottom use it for an empty list.
  if (p.eof) area.goTo(0);
  else area.goTo(p.recno);
}

class ShowFilter : public QObject {
 public:
  ShowFilter(QObject* parent, std::function<void()> shown) : QObject(parent), shown_(std::move(shown)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The callback is queued on a zero timer, so it runs after the show event, once the view has
    // its laid-out size.
    if (event->type() == QEvent::Show) QTimer::singleShot(0, this, shown_);
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> shown_;
};

}  // namespace

class Browse::Model : public QAbstractTableModel {
 public:
  Model(QObject* parent, xbase::WorkArea& area, std::vector<Column> columns)
      : QAbstractTableModel(parent), area_(area), columns_(std::move(columns)) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    // A row past the stored records gives no data instead of throwing from load.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& row = load(index.row());
    if (role == Qt::DisplayRole) return row.cells.at(static_cast<size_t>(index.column()));
    if (role == Qt::ForegroundRole) return QBrush(row.marked ? QColor(255, 0, 0) : QColor(0, 0, 0));
    if (role == Qt::TextAlignmentRole && columns_[static_cast<size_t>(index.column())].right)
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columnCount())
      return toQt(columns_[static_cast<size_t>(section)].header);
    return {};
  }

  // Reads which records are shown, in the current order.
  void reload(const std::string& key) {
    beginResetModel();
    records_.clear();
    rows_.clear();
    rowOf_.clear();
    if (area_.isOpen()) {
      const Place saved = placeOf(area_);
      // Without a key, or in natural order (order 0), every record from the top is listed.
      // Otherwise the soft seek lands on the first key at or after the prefix.
      if (key.empty() || area_.order() == 0) area_.goTop();
      else area_.seek(key, true);
      while (!area_.eof()) {
        // Only the first key.size() characters are compared. With key "001", records keyed
        // "001..." are listed, and the first record with other leading characters ends the list.
        if (!key.empty() && area_.order() != 0 && area_.currentKey(area_.order()).compare(0, key.size(), key) != 0)
          break;
        // rowOf_ maps each record number to its row; currentRow uses it to find the highlight.
        rowOf_[area_.recNo()] = static_cast<int>(records_.size());
        records_.push_back(area_.recNo());
        area_.skip(1);
      }
      restore(area_, saved);
    }
    // One unloaded row per record; load fills each on its first display.
    rows_.resize(records_.size());
    endResetModel();
  }

  int rowOfRecord(uint32_t recno) const {
    auto it = rowOf_.find(recno);
    return it == rowOf_.end() ? -1 : it->second;
  }
  uint32_t recordAt(int row) const { return records_.at(static_cast<size_t>(row)); }
  const std::vector<Column>& columns() const { return columns_; }

  struct Row {
    bool loaded = false;
    bool marked = false;
    std::vector<QString> cells;
  };
  // load is const, but it fills the mutable cache and moves the area. The column text functions
  // read the area's current record, so the goTo must come before them.
  const Row& load(int row) const {
    Row& r = rows_.at(static_cast<size_t>(row));
    if (r.loaded) return r;
    const Place saved = placeOf(area_);
    area_.goTo(records_[static_cast<size_t>(row)]);
    r.marked = area_.deleted();
    // A column without a text function shows empty cells.
    for (const auto& c : columns_) r.cells.push_back(toQt(c.text ? c.text() : std::string()));
    r.loaded = true;
    restore(area_, saved);
    return r;
  }

 private:
  xbase::WorkArea& area_;
  std::vector<Column> columns_;
  std::vector<uint32_t> records_;
  std::unordered_map<uint32_t, int> rowOf_;
  mutable std::vector<Row> rows_;
};

namespace {

bool numericField(xbase::WorkArea& area, const std::string& field) {
  const int i = area.isOpen() ? area.fieldIndex(field) : -1;
  // Only 'N' fields count as numeric, and their columns are right-aligned.
  return i >= 0 && area.table().fields()[static_cast<size_t>(i)].type == 'N';
}

}  // namespace

Browse::Column Browse::fieldColumn(xbase::WorkArea& area, const std::string& field, const std::string& header,
                                   int characters, const std::string& picture) {
  return {header,
          [&area, field, picture] {
            const xbase::Value v = area.get(field);
            if (v.type() == xbase::Value::Type::Date) return xbase::dateToText(v.asDate());
            if (v.type() == xbase::Value::Type::Number) {
              std::string out;
              if (xbase::transformValue(v, picture, out)) return out;
              return xbase::numberToText(v);
            }
            return v.type() == xbase::Value::Type::Text ? v.asText() : std::string();
          },
          characters, numericField(area, field)};
}

Browse::Browse(QWidget* parent, const QRect& geometry, xbase::WorkArea& area, std::vector<Column> columns)
    : area_(area), view_(new QTableView(parent)) {
  model_ = new Model(view_, area, std::move(columns));
  view_->setModel(model_);
  view_->setGeometry(geometry);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view_->verticalHeader()->hide();
  view_->setShowGrid(true);
  view_->setTabKeyNavigation(false);
  view_->setStyleSheet(
      "QTableView { background-color: rgb(192,192,192); selection-background-color: rgb(0,128,0);"
      " selection-color: white; gridline-color: rgb(128,128,128); }"
      "QHeaderView::section { color: white; background-color: rgb(255,0,0); }");
  const QFontMetrics metrics(view_->font());
  view_->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
  for (int c = 0; c < model_->columnCount(); ++c) {
    const auto& column = model_->columns()[static_cast<size_t>(c)];
    // The wider of the column's characters and its header sets the width. For example, 10
    // characters with a 6-character header gives 10 average widths plus 8.
    const int chars = std::max<int>(column.characters, static_cast<int>(toQt(column.header).size()));
    view_->setColumnWidth(c, metrics.averageCharWidth() * chars + 8);
  }
  view_->horizontalHeader()->setStretchLastSection(true);
  QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged,
                   [this](const QModelIndex& now, const QModelIndex&) {
                     // The area moves only when the row's record differs from its current one, so
                     // follow's own changes cost no move.
                     if (now.isValid() && model_->recordAt(now.row()) != area_.recNo())
                       area_.goTo(model_->recordAt(now.row()));
                   });
  QObject::connect(view_, &QTableView::doubleClicked, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    area_.goTo(model_->recordAt(index.row()));
    if (doubleClick_) doubleClick_();
  });
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(view_, &QWidget::customContextMenuRequested, [this](const QPoint& at) {
    const QModelIndex index = view_->indexAt(at);
    if (!index.isValid()) return;
    // The row under the pointer becomes current first, so the action works on that record.
    view_->setCurrentIndex(index);
    area_.goTo(model_->recordAt(index.row()));
    if (rightClick_) rightClick_();
  });
  // The scroll range is known only once the view is laid out: the place asked for before that
  // is applied when it shows.
  view_->installEventFilter(new ShowFilter(view_, [this] { follow(pendingLine_); }));
  model_->reload(key_);
  // At construction the area's record is highlighted on the view's first line.
  follow(0);
}

Browse::~Browse() = default;

void Browse::setKeyFilter(std::string key) {
  key_ = std::move(key);
  refresh();
}

void Browse::setDoubleClick(std::function<void()> action) { doubleClick_ = std::move(action); }
void Browse::setRightClick(std::function<void()> action) { rightClick_ = std::move(action); }

void Browse::goTop() {
  model_->reload(key_);
  // The first listed row, not the area's own top, becomes current, so a key filter is respected.
  if (model_->rowCount() > 0) area_.goTo(model_->recordAt(0));
  else area_.goTo(0);
  follow(0);
}

void Browse::goBottom() {
  model_->reload(key_);
  if (model_->rowCount() > 0) area_.goTo(model_->recordAt(model_->rowCount() - 1));
  else area_.goTo(0);
  // The last row is shown on the view's last line.
  follow(visibleLines() - 1);
}

void Browse::refresh() {
  // The highlight keeps its line on screen across the reload.
  const int line = highlightLine();
  model_->reload(key_);
  follow(line);
}

void Browse::setHighlightLine(int line) { follow(line); }

int Browse::highlightLine() const {
  const int row = currentRow();
  if (row < 0) return 0;
  return std::max(0, row - view_->verticalScrollBar()->value());
}

int Browse::visibleLines() const {
  const int lineHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
  const int height = view_->viewport()->height();
  // At least one line is counted even when the viewport is shorter than a row.
  return std::max(1, height / lineHeight);
}

int Browse::rowCount() const { return model_->rowCount(); }
// -1 means end of file, or a record the list does not hold (for example, one outside the key
// filter).
int Browse::currentRow() const { return area_.eof() ? -1 : model_->rowOfRecord(area_.recNo()); }
uint32_t Browse::recordAt(int row) const { return model_->recordAt(row); }
std::string Browse::cellText(int row, int column) const {
  return fromQt(model_->load(row).cells.at(static_cast<size_t>(column)));
}
bool Browse::rowMarked(int row) const { return model_->load(row).marked; }
QTableView* Browse::widget() { return view_; }

// Moves the view's highlight to the current record, on the given line of the view when the
// rows above allow it.
void Browse::follow(int line) {
  // The line is kept so the show filter can apply it again once the view has its real height.
  pendingLine_ = line;
  const int row = currentRow();
  QItemSelectionModel* selection = view_->selectionModel();
  // Blocking keeps setCurrentIndex from running the currentRowChanged handler; the earlier
  // blocking state is put back afterwards.
  const bool blocked = selection->blockSignals(true);
  if (row < 0) {
    selection->clearSelection();
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
  } else {
    const QModelIndex index = model_->index(row, 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    line = std::clamp(line, 0, visibleLines() - 1);
    view_->verticalScrollBar()->setValue(std::max(0, row - line));
  }
  selection->blockSignals(blocked);
  view_->viewport()->update();
}

}  // namespace ui
