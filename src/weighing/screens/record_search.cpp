/*
 * Lists WDATA's records for mode 5 (tickets) or 6 (documents) in a modal dialog with a text
 * search. plan supplies the columns, their common width, the find button's position and the search
 * expression for the mode. column turns a plan entry into a browse column, resolving
 * "ALIAS->FIELD" through the workspace whenever a cell is drawn. searchRecords builds the dialog
 * around a browse of WDATA, drives it through SACTION, and selects WDATA again on the way out.
 */
#include "weighing/screens/record_search.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/thai_text.h"
#include "ui/browse.h"
#include "ui/dialog.h"
#include "ui/dialog_geometry.h"
#include "ui/list_search.h"
#include "xbase/value_text.h"

namespace weighing::screens {

using common::thai;
using xbase::Value;

namespace {

struct ColumnPlan {
  const char* field;
  const char* header;
  const char* picture;
};

// What differs between the two lists.
struct SearchPlan {
  std::vector<ColumnPlan> columns;
  int columnCharacters;  // the columns' common width
  int findButtonColumn;
  const char* expression;  // searched with SACTION
};

// Both plans are static and built once; their expressions join the same fields as the columns, in
// the same order, as one text for SACTION to search.
const SearchPlan* plan(int mode) {
  static const SearchPlan tickets{{{"TICKET", "  เลขที่", ""},
                                   {"DAYIN", "    วันที่", ""},
                                   {"TMIN", "  เวลา", ""},
                                   {"TRUCK", "   ทะเบียนรถ", ""},
                                   {"WIN", "น้ำหนักเข้า ", "99,999"}},
                                  12,
                                  125,
                                  "wdata->ticket+dtoc(wdata->dayin)+wdata->tmin+wdata->truck+tran(wdata->win,\"99,999\")"};
  static const SearchPlan documents{
      {{"TICKET", " เลขที่", ""},
       {"DATE", "    วันที่", ""},
       {"TIME", "  เวลา", ""},
       {"COMPANY", "   รหัส", ""},
       {"COMPANY->NAME", "    ชื่อพ่อค้า", ""},
       {"AMOUNT", "จำนวนเงิน", "999,999,999.99"}},
      10,
      120,
      "wdata->Ticket+dtoc(wdata->Date)+wdata->Time+wdata->Company+Company->name+tran(wdata->Amount,\"999,999,999.99\")"};
  // Any mode other than 5 or 6 yields null, so searchRecords returns without opening a dialog.
  return mode == 5 ? &tickets : mode == 6 ? &documents : nullptr;
}

// A column of WDATA's field, or of the related merchant's ("COMPANY->NAME"; blank when the
// merchant is not there).
ui::Browse::Column column(xbase::Workspace& ws, xbase::WorkArea& w, const ColumnPlan& p, int characters) {
  const std::string field = p.field;
  // "COMPANY->NAME" splits into alias "COMPANY" and field "NAME"; a name without an arrow is a
  // plain WDATA field.
  const size_t arrow = field.find("->");
  if (arrow == std::string::npos) return ui::Browse::fieldColumn(w, field, thai(p.header), characters, p.picture);
  const std::string alias = field.substr(0, arrow), name = field.substr(arrow + 2);
  // The related area is looked up on every draw, so the column follows wherever COMPANY currently
  // stands; the cell is empty when the area is missing, closed, at end of file, or lacks the
  // field.
  return {thai(p.header), [&ws, alias, name] {
            xbase::WorkArea* related = ws.find(alias);
            if (!related || !related->isOpen() || related->eof() || related->fieldIndex(name) < 0) return std::string();
            return related->get(name).asText();
          },
          characters};
}

}  // namespace

void searchRecords(ui::ScreenContext& screen, int mode) {
  // Registers this call as PROCMOVE with the mode for as long as the scope lives.
  xbase::CallScope entered(screen.rt.calls(), "record_search", "PROCMOVE", {xbase::Value::number(mode)});
  const SearchPlan* p = plan(mode);
  xbase::Workspace& ws = screen.rt.workspace();
  xbase::WorkArea* w = ws.find("WDATA");
  // A missing plan or a missing WDATA opens nothing.
  if (!p || !w) return;
  ws.select(w->number());
  // The search text starts as 40 spaces, matching the edit's length of 40.
  std::string text(40, ' ');
  ui::Dialog dialog(screen.parent, 602, 356, thai("  กรุณาเลือกข้อมูลที่ท่านต้องการ"), screen.screenFont);
  std::vector<ui::Browse::Column> columns;
  for (const ColumnPlan& c : p->columns) columns.push_back(column(ws, *w, c, p->columnCharacters));
  ui::Browse browse(dialog.widget(), ui::controlRect(2, 2, 297, 150), *w, columns);
  browse.widget()->setObjectName("records");
  // Double and right clicks both accept the dialog, leaving the clicked record current.
  browse.setDoubleClick([&] { dialog.widget()->accept(); });
  browse.setRightClick([&] { dialog.widget()->accept(); });
  // SACTION with 3 searches for the typed text through the plan's expression; the top and bottom
  // buttons call it with 1 and 2 and no text.
  auto search = [&] { ui::SACTION(screen.rt, screen.ui, browse, 3, text, p->expression); };
  dialog.button(158, 20, 25, 14, thai("&ตกลง"), [&] { dialog.widget()->accept(); })->setObjectName("ok");
  dialog.button(158, 55, 25, 14, thai("&บนสุด"), [&] { ui::SACTION(screen.rt, screen.ui, browse, 1, "", ""); },
               ui::ButtonRole::Abandon)
      ->setObjectName("top");
  dialog.button(158, 90, 25, 14, thai("&ล่างสุด"), [&] { ui::SACTION(screen.rt, screen.ui, browse, 2, "", ""); },
               ui::ButtonRole::Abandon)
      ->setObjectName("bottom");
  ui::EditField& entry = dialog.edit(
      158, 160, 120, 14, [&] { return Value::text(text); }, [&](const Value& v) { text = v.asText(); }, "", 40);
  entry.widget()->setObjectName("text");
  // The check always succeeds, so leaving the text never blocks the dialog; its only effect is to
  // search.
  entry.setValid([&] {
    search();
    return true;
  });
  // The text's own check is this search: the button runs that check, once, so neither leaving
  // the text for the button nor closing the dialog searches again.
  dialog.button(158, p->findButtonColumn, 25, 14, thai("&ค้นหา"), [&] {
    // commit copies what was typed into text before validate runs the search.
    entry.commit();
    entry.validate();
  }, ui::ButtonRole::Abandon)->setObjectName("find");
  // Enter accepts the dialog instead of searching.
  dialog.setEnterAction([&] { dialog.widget()->accept(); });
  // Refreshing once the dialog is shown makes the rows reflect WDATA's position at that moment.
  dialog.onShown([&] { browse.refresh(); });
  dialog.exec();
  // Leaves WDATA selected for the caller, whatever area the browse or the search selected
  // meanwhile.
  ws.select(w->number());
}

}  // namespace weighing::screens
