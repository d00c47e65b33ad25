/*
 * Shows a modal dialog over the Replist work area: a browse of CODE and NAME, buttons for OK,
 * first row, last row and find, and a search text. The OK button, a double click and Enter all
 * call the same choose lambda, and only that lambda sets the returned flag. The search runs
 * through the search text's validation, which the find button triggers and leaving the field also
 * triggers.
 */
#include "reports/screens/report_select.h"

#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/thai_text.h"
#include "ui/browse.h"
#include "ui/dialog.h"
#include "ui/dialog_geometry.h"
#include "ui/list_search.h"

namespace reports::screens {

using common::thai;
using xbase::Value;

namespace {

// The expression the search action (SACTION 3) is given with the entered text.
constexpr const char* kSearched = "RepList->code+RepList->name";

}  // namespace

bool REPSELECT(ui::ScreenContext& c) {
  xbase::CallScope entered(c.rt.calls(), "report_select", "REPSELECT");
  xbase::Workspace& ws = c.rt.workspace();
  xbase::WorkArea* list = ws.find("Replist");
  // Without the report code table open there is nothing to choose, so the result is the same as a
  // dialog closed without a choice.
  if (!list) return false;
  ws.select(list->number());
  ui::Dialog dialog(c.parent, 488, 460, thai("  กรุณาเลือกรายงานที่ต้องการ"), c.screenFont);
  dialog.widget()->setObjectName("reportSelect");
  ui::Browse browse(dialog.widget(), ui::controlRect(2, 2, 240, 200), *list,
                    {ui::Browse::fieldColumn(*list, "CODE", thai("รหัสรายงาน"), 10),
                     ui::Browse::fieldColumn(*list, "NAME", thai("ชื่อรายงาน"), 20)});
  QTableView* view = browse.widget();
  view->setObjectName("reports");
  // This list's header is white on blue.
  view->setStyleSheet(view->styleSheet() + " QHeaderView::section { color: white; background-color: rgb(0,0,255); }");
  view->setColumnWidth(0, 100);
  view->setColumnWidth(1, 200);
  // Only choose sets this, so closing the dialog any other way returns false.
  bool chosen = false;
  auto choose = [&] {
    chosen = true;
    dialog.widget()->accept();
  };
  browse.setDoubleClick(choose);
  // Starts as 40 blanks; the edit field reads and writes it.
  std::string text(40, ' ');
  dialog.button(210, 10, 30, 12, thai("&ตกลง"), choose)->setObjectName("ok");
  dialog.button(210, 50, 30, 12, thai("&บนสุด"), [&] { ui::SACTION(c.rt, c.ui, browse, 1, "", ""); },
                ui::ButtonRole::Abandon)
      ->setObjectName("top");
  dialog.button(210, 90, 30, 12, thai("&ล่างสุด"), [&] { ui::SACTION(c.rt, c.ui, browse, 2, "", ""); },
                ui::ButtonRole::Abandon)
      ->setObjectName("bottom");
  // The search text; leaving it searches too.
  ui::EditField* entry = nullptr;
  // entry is still null when this button is made; the lambda reads it only on a click, after the
  // edit field below has set it.
  dialog.button(210, 130, 30, 12, thai("&ค้นหา"), [&] {
    entry->commit();
    entry->validate();
  }, ui::ButtonRole::Abandon)->setObjectName("find");
  entry = &dialog.edit(
      210, 170, 60, 12, [&] { return Value::text(text); }, [&](const Value& v) { text = v.asText(); }, "", 40);
  entry->widget()->setObjectName("text");
  entry->setValid([&] {
    // Other actions may have moved the current area, so Replist is selected again before the
    // search acts on it.
    ws.select(list->number());
    return ui::SACTION(c.rt, c.ui, browse, 3, text, kSearched);
  });
  dialog.setEnterAction(choose);
  dialog.onShown([&] {
    browse.refresh();
    if (c.rt.findFunction("TSOUND")) c.rt.evaluate("TSOUND(4)");
  });
  dialog.exec();
  // Replist is current again on return, so the caller finds the chosen row there.
  ws.select(list->number());
  return chosen;
}

}  // namespace reports::screens
