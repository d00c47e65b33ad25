/*
 * Runs the audit list dialog: a browse over the open audit table, buttons that move to the ends,
 * print, export and purge a chosen range, and a text search. AuditScreen owns the AuditList that
 * opens the table, builds the dialog and browse in run, and routes each button through a
 * member-function pointer. Purge can reopen the table in a different work area, so the screen
 * remembers which area its browse was built on and rebuilds the browse when it changes. The browse
 * is destroyed before the list closes the table.
 */
#include "storage/screens/audit_list_screen.h"

#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <cstdio>
#include <memory>

#include "common/globals.h"
#include "common/print_fonts.h"
#include "common/thai_text.h"
#include "storage/audit_list.h"
#include "storage/audit_print.h"
#include "storage/screens/audit_range_dialog.h"
#include "platform/host_path.h"
#include "ui/browse.h"
#include "ui/dialog.h"
#include "ui/dialog_geometry.h"
#include "ui/print_job.h"
#include "ui/printer_choice.h"
#include "ui/qt_text.h"
#include "ui/standard_dialogs.h"

namespace storage::screens {

using common::thai;
using xbase::Value;

namespace {

class AuditScreen {
 public:
  AuditScreen(ui::ScreenContext& c, int level) : c_(c), list_(c.rt, c.access, c.ui, level) {}

  void run() {
    // When the table cannot be opened, every work area is closed before returning.
    if (!list_.open()) {
      c_.rt.workspace().closeAll();
      return;
    }
    ui::Dialog dialog(c_.parent, 798, 530, thai("  บันทึกการแก้ไขข้อมูลการชั่ง"), c_.screenFont);
    // Points to a dialog on run's stack; it is valid only while run is executing.
    dialog_ = &dialog;
    dialog.widget()->setObjectName("auditList");
    // A copy of the context whose parent is this dialog, so the range dialogs open over it.
    inner_.parent = dialog.widget();
    makeBrowse();
    struct {
      int column;
      const char* caption;
      const char* name;
      const char* message;
      void (AuditScreen::*action)();
    } buttons[] = {
        {10, "&บนสุด", "top", "ไปยังตำแหน่งข้อมูลแรกสุด", &AuditScreen::first},
        {50, "&ล่างสุด", "bottom", "ไปยังตำแหน่งข้อมูลหลังสุด", &AuditScreen::last},
        {90, "&พิมพ์", "print", "ส่วนการพิมพ์รายงานการแก้ไขข้อมูล", &AuditScreen::print},
        {130, "&สำเนา", "export", "ทำสำเนาการบันทึกข้อมูลการแก้ไข", &AuditScreen::save},
        {170, "&ลบ", "purge", "ทำการลบบันทึกข้อมูลการแก้ไข", &AuditScreen::purge},
        {210, "&ออก", "close", "ออกจากส่วนบันทึกข้อมูลการแก้ไข", &AuditScreen::close},
    };
    for (const auto& b : buttons) {
      // All six share row 245, forty units apart; the lambda captures the member pointer and calls
      // it on this screen.
      QPushButton* button = dialog.button(245, b.column, 30, 14, thai(b.caption), [this, a = b.action] { (this->*a)(); },
                                          ui::ButtonRole::Abandon);
      button->setObjectName(b.name);
      button->setStatusTip(ui::toQt(thai(b.message)));
      // Export and purge are enabled only when the list allows changes.
      if (std::string(b.name) == "export" || std::string(b.name) == "purge") button->setEnabled(list_.mayChange());
    }
    ui::EditField& search = dialog.edit(
        246, 250, 95, 13, [this] { return Value::text(search_); }, [this](const Value& v) { search_ = v.asText(); },
        {}, 40);
    search.widget()->setObjectName("search");
    QPushButton* find = dialog.button(245, 355, 30, 14, thai("&ค้นหา"), [this, &search] {
      // Commits the edit first so search_ holds the text as typed before the search runs.
      search.commit();
      list_.AUDITFIND(search_);
      browse_->refresh();
      browse_->widget()->setFocus();
    }, ui::ButtonRole::Abandon);
    find->setObjectName("find");
    find->setStatusTip(ui::toQt(thai("ส่วนทำการค้นหาข้อมูลบันทึกการแก้ไขข้อมูล")));
    dialog.onShown([this] { browse_->widget()->setFocus(); });
    dialog.exec();
    // The browse is released while the dialog and the table still exist, then the table is closed.
    browse_.reset();
    list_.close();
  }

 private:
  void makeBrowse() {
    xbase::WorkArea& a = list_.area();
    std::vector<ui::Browse::Column> columns = {
        ui::Browse::fieldColumn(a, "DATE", thai("  วันที่"), 13), ui::Browse::fieldColumn(a, "TIME", thai("  เวลา"), 10),
        ui::Browse::fieldColumn(a, "TICKET", thai("  ลำดับเข้า"), 10),
        ui::Browse::fieldColumn(a, "STAFF", thai("  พนักงาน"), 10),
        ui::Browse::fieldColumn(a, "DESCRIP", thai("  รายการ"), 18),
        ui::Browse::fieldColumn(a, "OLDDATA", thai("  ข้อมูลเดิม"), 18),
        ui::Browse::fieldColumn(a, "NEWDATA", thai("  ข้อมูลใหม่"), 18)};
    browse_.reset();
    // Any earlier browse is destroyed before the new one is built over the same dialog region.
    browse_ = std::make_unique<ui::Browse>(dialog_->widget(), ui::controlRect(2, 2, 395, 240), a, columns);
    browse_->widget()->setObjectName("browse");
    browse_->widget()->setStatusTip(ui::toQt(thai("รายการบันทึกการแก้ไขข้อมูล")));
    browse_->widget()->show();
    // Recorded so backToFirst can tell whether the table has since been opened in another area.
    areaOfBrowse_ = &a;
  }

  // The browse at the first entry, over the audit table as it is open now (a purge opens it anew).
  void backToFirst() {
    // Compares addresses: a different WorkArea means purge reopened the table, and the old browse
    // must not be used.
    if (&list_.area() != areaOfBrowse_) makeBrowse();
    list_.area().goTop();
    browse_->goTop();
    browse_->widget()->setFocus();
  }

  void first() {
    browse_->goTop();
    browse_->widget()->setFocus();
  }
  void last() {
    browse_->goBottom();
    browse_->widget()->setFocus();
  }
  void close() { dialog_->reject(); }

  void print() {
    AuditRange range;
    if (!auditRange(inner_, thai("  พิมพ์บันทึกการแก้ไข"), range)) return;
    // No target means the operator cancelled; the browse still goes back to the first entry.
    const std::optional<ui::PrintTarget> target = ui::printTargetFor("Report", dialog_->widget(), c_.ui);
    if (target) {
      ui::PrintJob job(thai("รายงานบันทึกการแก้ไขข้อมูล"), *target, true);
      const platform::LocalTime now = c_.rt.clock().now();
      char hhmm[8];
      // The printing time as hh:mm, with the date passed separately as a Julian day.
      std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", now.hour, now.minute);
      AUDITREP(list_.area(), range, common::printFonts(c_.rt, job.dpi()),
               xbase::julianFromYmd(now.year, now.month, now.day), hhmm, job);
      if (!job.finish()) c_.ui.alert(job.errorText(), thai("  ส่วนการพิมพ์รายงานการแก้ไขข้อมูล"));
    }
    backToFirst();
  }

  void save() {
    AuditRange range;
    if (!auditRange(inner_, thai("  สำเนาบันทึกการแก้ไข"), range)) return;
    const platform::LocalTime now = c_.rt.clock().now();
    char name[16];
    // The proposed name is day, month and four-digit year: day 7, month 11 gives "0711" followed
    // by the year and ".TXT".
    std::snprintf(name, sizeof name, "%02d%02d%04d.TXT", now.day, now.month, now.year);
    std::string folder = platform::toHostPath(common::globalText(c_.rt, "CDRV3"), c_.paths);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string path = ui::chooseSaveFile(dialog_->widget(), thai("บันทึกเป็นแฟ้มข้อมูล ?"), folder + name,
                                                std::string("Audit trail (") + name + ")", ".TXT", false);
    // An empty path means the save dialog was cancelled.
    if (path.empty()) return;
    list_.AUDITSAVE(range, path);
    browse_->refresh();
    browse_->widget()->setFocus();
  }

  void purge() {
    AuditRange range;
    if (!auditRange(inner_, thai("  ลบบันทึกการแก้ไข"), range)) return;
    list_.AUDITDEL(range);
    // The purge may close the audit table and open it again; if it is no longer open, the list
    // closes.
    if (!c_.rt.workspace().find("AUDIT") || !list_.area().isOpen()) {
      dialog_->reject();  // the table could not be opened again: OPEN told why
      return;
    }
    backToFirst();
  }

  ui::ScreenContext& c_;
  // Member order matters: inner_ and list_ are built from c_, which is declared first.
  ui::ScreenContext inner_{c_};
  AuditList list_;
  ui::Dialog* dialog_ = nullptr;
  std::unique_ptr<ui::Browse> browse_;
  const xbase::WorkArea* areaOfBrowse_ = nullptr;
  std::string search_;
};

}  // namespace

void AUDITLIST(ui::ScreenContext& c, int level) {
  // Registers this call, with the permission level as its argument, for as long as the screen is
  // open.
  xbase::CallScope entered(c.rt.calls(), "audit_list_screen", "AUDITLIST", {Value::number(level)});
  AuditScreen(c, level).run();
}

}  // namespace storage::screens
