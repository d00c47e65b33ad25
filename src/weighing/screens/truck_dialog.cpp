/*
 * Asks the operator for a truck plate in a small dialog whose "..." button opens a browse of the
 * WDATA tickets waiting for their second weighing (STAT "1") and copies the chosen ticket's plate
 * into the entry. The list puts WDATA's order and record back after use, going to record 0 when it
 * started at end of file. askPlate returns the upper-cased plate only when OK was pressed and the
 * entry is not blank.
 */
#include "weighing/screens/truck_dialog.h"
#include "platform/host_path.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/thai_text.h"
#include "ui/browse.h"
#include "ui/dialog.h"
#include "ui/dialog_geometry.h"
#include "ui/qt_text.h"
#include "xbase/picture.h"
#include "xbase/value_text.h"

namespace weighing::screens {

using common::thai;
using xbase::Value;

namespace {

// GETTABLE: the waiting tickets (STAT "1") in plate order; the chosen one's plate.
std::optional<std::string> waitingList(WeighingContext& c, QWidget* parent) {
  xbase::Workspace& ws = c.screen.rt.workspace();
  xbase::WorkArea* w = ws.find("WDATA");
  if (!w) return std::nullopt;
  // Saved here and restored at the end because the seek and the browse move WDATA's record pointer
  // and change its order.
  const uint32_t start = w->recNo();
  const bool startAtEnd = w->eof();
  const int order = w->order();
  w->setOrder(1);
  std::optional<std::string> chosen;
  // Order 1 keys begin with STAT (findWaiting builds "1" + plate on it), so seeking "1" finds the
  // first waiting ticket.
  if (!w->seek("1")) {
    c.screen.ui.message(thai("ไม่มีข้อมูลรถบรรทุกรอการชั่งออก"), thai("  ส่วนบันทึกการชั่งรถบรรทุก"));
  } else {
    ui::Dialog dialog(parent, 602, 356, thai("  รายการรถบรรทุกรอการชั่งออก"), c.screen.screenFont);
    using ui::Browse;
    std::vector<Browse::Column> columns = {Browse::fieldColumn(*w, "TICKET", thai(" เลขที่"), 12),
                                           Browse::fieldColumn(*w, "TRUCK", thai("  ทะเบียนรถ"), 14),
                                           Browse::fieldColumn(*w, "DAYIN", thai("    วันที่"), 12),
                                           Browse::fieldColumn(*w, "TMIN", thai("   เวลา"), 8),
                                           Browse::fieldColumn(*w, "WIN", thai("น้ำหนักเข้า "), 10, "99,999")};
    ui::Browse browse(dialog.widget(), ui::controlRect(2, 2, 297, 150), *w, columns);
    // The browse is limited to keys starting with "1", the waiting tickets.
    browse.setKeyFilter("1");
    browse.widget()->setObjectName("waiting");
    browse.widget()->setStatusTip(ui::toQt(thai("ข้อมูลรถบรรทุกรอการชั่งออก")));
    // Shared by double click and the Choose button; the dialog always closes, but a plate is taken
    // only from a current record.
    auto take = [&] {
      if (!w->eof()) chosen = w->get("TRUCK").asText();
      dialog.widget()->accept();
    };
    browse.setDoubleClick(take);
    dialog.button(158, 125, 50, 14, thai("เลือก"), take)->setObjectName("choose");
    dialog.exec();
  }
  w->setOrder(order);
  w->goTo(startAtEnd ? 0 : start);
  return chosen;
}

}  // namespace

std::optional<std::string> askPlate(WeighingContext& c) {
  xbase::CallScope entered(c.screen.rt.calls(), "truck_dialog", "GETTRUCK", {xbase::Value::logical(true)});
  // Starts as 20 blanks, the width of the entry; the "@!" picture upper-cases what is typed.
  std::string plate(20, ' ');
  ui::Dialog dialog(c.screen.parent, 360, 105, thai("  กรุณาระบุทะเบียนรถ"), c.screen.screenFont);
  dialog.label(10, 10, thai("ทะเบียนรถ"));
  ui::EditField& entry = dialog.edit(
      10, 50, 100, 12, [&] { return Value::text(plate); }, [&](const Value& v) { plate = v.asText(); }, "@!", 20);
  entry.widget()->setObjectName("plate");
  // An entry of blanks only is invalid.
  entry.setValid([&] { return plate.find_first_not_of(' ') != std::string::npos; });
  dialog.button(10, 155, 14, 12, "...", [&] {
    if (auto chosen = waitingList(c, dialog.widget())) {
      plate = *chosen;
      // The list changes plate directly, so the entry is refreshed to show it.
      entry.refresh();
    }
  }, ui::ButtonRole::Abandon)->setObjectName("list");
  bool accepted = false;
  // The edit is committed into plate before validating; a blank entry leaves the dialog open.
  QPushButton* ok = dialog.button(30, 55, 30, 12, thai("&ตกลง"), [&] {
    entry.commit();
    if (!entry.validate()) return;
    accepted = true;
    dialog.accept();
  });
  ok->setObjectName("ok");
  ok->setDefault(true);
  dialog.button(30, 95, 30, 12, thai("&ยกเลิก"), [&] { dialog.reject(); }, ui::ButtonRole::Cancel)->setObjectName("cancel");
  dialog.exec();
  // A plate chosen from the list bypasses the picture, so the result is upper-cased here as well.
  if (!accepted || plate.find_first_not_of(' ') == std::string::npos) return std::nullopt;
  return platform::asciiUpper(plate);
}

}  // namespace weighing::screens
