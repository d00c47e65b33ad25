/*
 * searchTickets shows WDATA's weighing tickets in a modal dialog, in five columns of fixed
 * character widths (12, 12, 8, 14, 10). A text search runs SACTION over one expression that joins
 * the same fields in the same order. OK, Enter and a double click accept, keeping the selected
 * ticket current. WDATA is selected before the dialog opens and again after it closes.
 */
#include "weighing/screens/ticket_search.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/thai_text.h"
#include "ui/browse.h"
#include "ui/dialog.h"
#include "ui/dialog_geometry.h"
#include "ui/list_search.h"
#include "xbase/picture.h"
#include "xbase/value_text.h"

namespace weighing::screens {

using common::thai;
using xbase::Value;

void searchTickets(WeighingContext& c) {
  xbase::WorkArea* w = c.screen.rt.workspace().find("WDATA");
  // Without a WDATA area there is nothing to list and no dialog opens.
  if (!w) return;
  c.screen.rt.workspace().select(w->number());
  std::string text(40, ' ');
  ui::Dialog dialog(c.screen.parent, 602, 356, thai("  กรุณาเลือกข้อมูลที่ท่านต้องการ"), c.screen.screenFont);
  using ui::Browse;
  std::vector<Browse::Column> columns = {Browse::fieldColumn(*w, "TICKET", thai("  เลขที่"), 12),
                                         Browse::fieldColumn(*w, "DAYIN", thai("    วันที่"), 12),
                                         Browse::fieldColumn(*w, "TMIN", thai("  เวลา"), 8),
                                         Browse::fieldColumn(*w, "TRUCK", thai("   ทะเบียนรถ"), 14),
                                         Browse::fieldColumn(*w, "WIN", thai("น้ำหนักเข้า "), 10, "99,999")};
  ui::Browse browse(dialog.widget(), ui::controlRect(2, 2, 297, 150), *w, columns);
  browse.widget()->setObjectName("tickets");
  browse.setDoubleClick([&] { dialog.widget()->accept(); });
  // The fields in column order, joined into one text, with the weight formatted as its column
  // shows it.
  const std::string expression =
      "wdata->ticket+dtoc(wdata->dayin)+wdata->tmin+wdata->truck+tran(wdata->win,\"99,999\")";
  auto search = [&] { ui::SACTION(c.screen.rt, c.screen.ui, browse, 3, text, expression); };
  dialog.button(158, 20, 25, 14, thai("&ตกลง"), [&] { dialog.widget()->accept(); })->setObjectName("ok");
  // SACTION with 1 and 2 and no text serves the two navigation buttons; 3 is the text search.
  dialog.button(158, 55, 25, 14, thai("&บนสุด"), [&] { ui::SACTION(c.screen.rt, c.screen.ui, browse, 1, "", ""); });
  dialog.button(158, 90, 25, 14, thai("&ล่างสุด"), [&] { ui::SACTION(c.screen.rt, c.screen.ui, browse, 2, "", ""); });
  ui::EditField& entry = dialog.edit(
      158, 160, 120, 14, [&] { return Value::text(text); }, [&](const Value& v) { text = v.asText(); }, "", 40);
  entry.widget()->setObjectName("text");
  // The text's check only searches and always succeeds, so leaving the text never holds the focus.
  entry.setValid([&] {
    search();
    return true;
  });
  // commit copies the typed text into text before the search reads it.
  dialog.button(158, 125, 25, 14, thai("&ค้นหา"), [&] {
    entry.commit();
    search();
  })->setObjectName("find");
  dialog.setEnterAction([&] { dialog.widget()->accept(); });
  dialog.onShown([&] { browse.refresh(); });
  dialog.exec();
  // Leaves WDATA selected for the caller.
  c.screen.rt.workspace().select(w->number());
}

}  // namespace weighing::screens
