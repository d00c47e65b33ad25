// A browse: a table view over a work area, its rows the records in the area's current order
// (optionally only those whose controlling key begins with a key value), deletion-marked rows
// in red, the browses' common colours. The highlight follows the area's current record and a
// click moves the record to the row. refresh() reads the rows again (other workstations'
// appends and changes appear) and keeps the operator's place. Row texts are read when a row is
// drawn, the area's record being put back afterwards.
#pragma once

#include <QRect>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "xbase/work_area.h"

class QTableView;
class QWidget;

namespace ui {

class Browse {
 public:
  struct Column {
    std::string header;                // code page 874
    std::function<std::string()> text; // the cell of the area's current record
    int characters = 10;               // width in characters
    bool right = false;                // figures: right-aligned, so that their digits line up
  };

  // A column of a field of the area: texts as stored, dates as dd/mm/yyyy, numbers through the
  // picture (right-aligned as TRANSFORM gives them, and in the cell).
  static Column fieldColumn(xbase::WorkArea& area, const std::string& field, const std::string& header, int characters,
                            const std::string& picture = {});

  Browse(QWidget* parent, const QRect& geometry, xbase::WorkArea& area, std::vector<Column> columns);
  ~Browse();
  Browse(const Browse&) = delete;
  Browse& operator=(const Browse&) = delete;

  // Only records whose controlling key begins with key; empty shows every record.
  void setKeyFilter(std::string key);
  // Runs on a double click on a row, after the record moved there.
  void setDoubleClick(std::function<void()> action);
  // Runs on a right click on a row, after the record moved there.
  void setRightClick(std::function<void()> action);

  // The first or last row, the rows read again first.
  void goTop();
  void goBottom();
  // Reads the rows again, keeps the current record on the same line of the view when it can,
  // and moves the highlight to it.
  void refresh();
  // Puts the current record on line `line` (0-based) of the view, as far as the rows allow.
  void setHighlightLine(int line);
  int highlightLine() const;
  int visibleLines() const;

  int rowCount() const;
  // The row of the current record; -1 when it is not shown (end of table, filtered out).
  int currentRow() const;
  uint32_t recordAt(int row) const;
  // The text of a cell as drawn, and whether the row is drawn red.
  std::string cellText(int row, int column) const;
  bool rowMarked(int row) const;

  QTableView* widget();

 private:
  class Model;
  void follow(int line);

  xbase::WorkArea& area_;
  Model* model_;
  QTableView* view_;
  std::function<void()> doubleClick_;
  std::function<void()> rightClick_;
  std::string key_;
  int pendingLine_ = 0;
};

}  // namespace ui
