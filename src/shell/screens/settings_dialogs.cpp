/*
 * Implements three settings screens over runtime globals. VARSET first reads the nine
 * running-number counters and gives up if they cannot be read. It then shows a five-page dialog
 * whose fields read and write public variables directly, saves the configuration, and writes the
 * counters back through changeCounters with both the values read and the edited ones. FONTSEL lets
 * the operator choose one of six fonts and rewrites the font keys in every case. DTSET picks a
 * date and sets the system time by running timedatectl through the given command runner.
 */
#include "shell/screens/settings_dialogs.h"

#include <optional>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cmath>

#include "common/thai_text.h"
#include "shell/folder_setting.h"
#include "shell/font_settings.h"
#include "storage/running_numbers.h"
#include "ui/dialog.h"
#include "ui/qt_text.h"
#include "ui/standard_dialogs.h"
#include "xbase/date.h"

namespace shell::screens {

using common::thai;
using xbase::Value;

namespace {

std::string rtrim(std::string s) {
  // Only spaces are stripped. For an all-space string, find_last_not_of gives npos, and npos + 1
  // wraps to 0, so the string becomes empty.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

Value& global(SettingsContext& c, const std::string& name) {
  // A missing global is declared public with empty text, so every field has a variable to read.
  if (Value* v = c.rt.vars().find(name)) return *v;
  return c.rt.vars().declarePublic(name) = Value::text("");
}

bool yesOrNo(const Value& v) {
  const std::string t = rtrim(v.asText());
  return t == "Y" || t == "N";
}

}  // namespace

void VARSET(SettingsContext& c) {
  xbase::CallScope entered(c.rt.calls(), "settings_dialogs", "VARSET");
  storage::RunningNumbers counters(c.rt, c.access, c.ui);
  // An empty result means the counters could not be read, so nothing is shown.
  const std::optional<std::array<double, 9>> read = counters.counters();
  if (!read) {
    c.ui.message("Variable dead lock !", "Access file error");
    return;
  }
  // The counter fields edit this copy, and *read is kept as the baseline for changeCounters.
  std::array<double, 9> numbers = *read;
  for (int i = 1; i <= 4; ++i) {
    Value& drv = global(c, "CDRV" + std::to_string(i));
    std::string text = drv.asText();
    // CDRV1 to CDRV4 are padded with spaces to at least 60 characters, and longer texts are kept.
    // Example: a 4-character folder gets 56 spaces.
    text.resize(std::max<size_t>(text.size(), 60), ' ');
    drv = Value::text(text);
  }

  ui::Dialog dialog(c.parent, 480, 320, thai("  ส่วนการกำหนดค่าตัวแปรต่างๆ"), c.screenFont);
  dialog.widget()->setStyleSheet("QDialog { background-color: rgb(191,191,191); color: black; }");
  const std::vector<QWidget*> pages =
      dialog.folder(5, 5, 230, 120, {"&Path", "&Communicate", "&Number", "Con&dition", "&Miscellaneous"});
  auto bind = [&](const std::string& name, int row, int column, int width, const char* picture,
                  std::function<bool(const Value&)> valid = {}) -> ui::EditField& {
    ui::EditField& f = dialog.edit(
        row, column, width, 12, [&c, name] { return global(c, name); }, [&c, name](const Value& v) { global(c, name) = v; },
        picture);
    f.widget()->setObjectName(QString::fromStdString(name));
    if (valid) f.setValid([&c, name, valid] { return valid(global(c, name)); });
    return f;
  };

  dialog.into(pages[0]);
  const char* pathLabels[] = {"&ตารางรหัส", "โ&ปรแกรม", "&สำเนา", "&ทำงาน"};
  for (int i = 0; i < 4; ++i) {
    dialog.label(10 + 15 * i, 30, thai(pathLabels[i]));
    // Typed as they come: a host folder keeps its case, a drive-letter one is upper-cased.
    const std::string name = "CDRV" + std::to_string(i + 1);
    ui::EditField& f = dialog.edit(
        10 + 15 * i, 70, 130, 12, [&c, name] { return global(c, name); },
        [&c, name](const Value& v) {
          std::string kept = folderAsKept(v.asText());
          // The stored text is kept at least as long as what was typed, padded with spaces.
          kept.resize(std::max(kept.size(), v.asText().size()), ' ');
          global(c, name) = Value::text(kept);
        },
        "@S30");
    f.widget()->setObjectName(QString::fromStdString(name));
    f.setValid([&c, name] { return folderComplete(global(c, name).asText()); });
  }

  dialog.into(pages[1]);
  for (int i = 0; i < 4; ++i) {
    dialog.label(10 + 15 * i, 10, "Port#&" + std::to_string(i + 1));
    bind("CCPORT" + std::to_string(i + 1), 10 + 15 * i, 40, 100, "99999,!,9,9,999,999,999");
  }
  dialog.label(10, 150, thai("เครื่อง&ชั่ง"));
  bind("CCPORT", 10, 190, 20, "9");
  dialog.label(25, 150, "I/O &Port");
  bind("CIOADDR", 25, 190, 20, "99999");
  dialog.label(40, 150, "Line &Feed");
  bind("CPLENGHT", 40, 190, 20, "99999");

  dialog.into(pages[2]);
  const char* counterLabels[] = {"เลขชั่งซื้อเข้า", "เลขชั่งตักออก", "เลขชั่งขายโอน", "เลขชั่งจ้างตาก", "เลขชั่งเทรวม",
                                 "เลขรับจ้างชั่ง", "เลขรับฝากเงิน", "เลขถอนเงินฝาก", "เลขการปรับปรุง"};
  for (size_t i = 0; i < 9; ++i) {
    // Example: counters 0 to 4 sit in column 20 at rows 10 to 70; counter 5 sits at row 10 in
    // column 120, and counter 8 at row 55.
    const int row = 10 + 15 * static_cast<int>(i < 5 ? i : i - 5);
    const int column = i < 5 ? 20 : 120;
    dialog.label(row, column, thai(counterLabels[i]));
    double* n = &numbers[i];
    ui::EditField& f = dialog.edit(
        row, column + 50, 40, 12, [n] { return Value::number(*n, 6, 0); }, [n](const Value& v) { *n = v.asNumber(); },
        "999999");
    f.widget()->setObjectName(QString("counter%1").arg(i + 1));
    // Each counter must stay above zero for the field to be accepted.
    f.setValid([n] { return *n > 0; });
  }
  dialog.label(70, 120, thai("ราคา (บาท/ตัน)"));
  bind("CVARPRC", 70, 170, 40, "99,999", [](const Value& v) { return v.asNumber() >= 0; });

  dialog.into(pages[3]);
  dialog.label(10, 10, thai("&อัตราค่าบริการ"));
  bind("CSERVICE", 10, 60, 45, "999,999.99");
  dialog.label(10, 120, thai("คำนวณดอกเบี้ย"));
  std::string method = rtrim(global(c, "CLEVELC").asText());
  // Any value other than F or S is reset to S and written back before the combo shows it.
  if (method != "F" && method != "S") method = "S";
  global(c, "CLEVELC") = Value::text(method);
  QComboBox* methods = dialog.combo(10, 170, 40, 12, {"F", "S"}, method,
                                    [&c](const std::string& s) { global(c, "CLEVELC") = Value::text(s); });
  methods->setObjectName("CLEVELC");
  methods->setToolTip(ui::toQt(thai("F = คิดอัตราคงที่\nS = คิดอัตราขั้นบันได")));
  for (int i = 1; i <= 5; ++i) {
    const int row = 10 + 15 * i;
    // Rows 25 to 85; the fifth row has no limit field, only the rate CINT_R5.
    dialog.label(row, 10, thai(i < 5 ? "ยอดเงินไม่เกิน" : "ยอดเงินเกินจากจำนวนนี้"));
    if (i < 5) bind("CLEVEL" + std::to_string(i), row, 60, 45, "999,999,999");
    dialog.label(row, 120, thai("อัตราดอกเบี้ย"));
    bind("CINT_R" + std::to_string(i), row, 170, 45, "99.999");
  }

  dialog.into(pages[4]);
  dialog.label(10, 50, thai("&Lockวันคำนวณ"));
  bind("CLOCKAC", 10, 110, 60, "");
  const struct {
    const char* label;
    const char* name;
    int row;
  } switches[] = {{"เ&สียงพูด", "CSYSSOUND", 25}, {"&บันทึกแก้ไข", "CAUDITR", 55}, {"Preview", "CPRINTER", 70}};
  for (const auto& s : switches) {
    dialog.label(s.row, 50, thai(s.label));
    // These switches accept only "Y" or "N" after trailing spaces are removed.
    bind(s.name, s.row, 110, 60, "!", yesOrNo);
  }
  dialog.label(40, 50, thai("&บรรทัด"));
  bind("CPAGEL", 40, 110, 60, "99999");

  dialog.into(nullptr);
  QPushButton* ok = dialog.button(133, 100, 40, 16, thai("&ตกลง"), [&dialog] { dialog.accept(); }, ui::ButtonRole::Default);
  ok->setObjectName("ok");
  // There is no cancel: the close box keeps the fields as they stand, as "&ตกลง" does.
  dialog.setClosingTest([&dialog] { return dialog.fieldsAccepted(); });
  dialog.onShown([&c] {
    if (c.rt.findFunction("TSOUND")) c.rt.evaluate("TSOUND(7)");
  });
  // The result of exec is not used; every way out goes on to save.
  dialog.exec();

  for (int i = 1; i <= 4; ++i) {
    Value& drv = global(c, "CDRV" + std::to_string(i));
    // The folders pass through folderAsKept once more, this time without padding to the field
    // width.
    drv = Value::text(folderAsKept(drv.asText()));
  }
  // A failed save is reported, and the counters are still written afterwards.
  if (!c.config.saveIni()) c.ui.alert(thai("บันทึกแฟ้มค่าระบบไม่ได้"), "  Access file error");

  // Only the counters the operator changed are written: one that another station advanced
  // meanwhile is not put back to the value read before.
  if (!counters.changeCounters(*read, numbers)) c.ui.message("Variable dead lock !", "  Access file error");
}

void FONTSEL(SettingsContext& c, int n) {
  xbase::CallScope entered(c.rt.calls(), "settings_dialogs", "FONTSEL", {xbase::Value::number(n)});
  // For n outside 1 to 6 the chooser is skipped, but the font keys are still rewritten.
  if (n >= 1 && n <= 6) {
    const FontSpec stored = fontForChooser(c.rt, n);
    QFont initial(ui::toQt(stored.face));
    // The chooser shows heights as its sizes.
    if (stored.height != 0) initial.setPointSizeF(std::max(1.0, std::fabs(stored.height)));
    if (const auto chosen = ui::chooseFont(c.parent, initial)) {
      double height = std::round(chosen->pointSizeF());
      // A font set in pixels reports no point size, so its pixel size is stored as the height.
      if (height <= 0) height = chosen->pixelSize();
      // The stored width is kept; only the face and height come from the chooser.
      storeChosenFont(c.rt, n, {ui::fromQt(chosen->family()), height, stored.width});
    }
  }
  if (!writeFontKeys(c.rt, c.config)) c.ui.alert(thai("บันทึกแฟ้มค่าระบบไม่ได้"), "  Access file error");
}

void DTSET(SettingsContext& c, const SystemCommand& run) {
  xbase::CallScope entered(c.rt.calls(), "settings_dialogs", "DTSET");
  const platform::LocalTime now = c.rt.clock().now();
  const xbase::JulianDay today = xbase::julianFromYmd(now.year, now.month, now.day);
  // Closed without a pick, the system's date is left alone (setting it to today again would ask
  // the system for nothing but an authorisation).
  const std::optional<xbase::JulianDay> picked = ui::pickDate(c.parent, today, thai("  กำหนดวันที่ของระบบ"));
  if (!picked) return;
  const xbase::JulianDay day = *picked;
  int y = 0, m = 0, d = 0;
  xbase::ymdFromJulian(day, y, m, d);
  char when[32];
  // The time of day is the one read when DTSET started, not when the date was picked.
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, now.hour, now.minute, now.second);
  const platform::ProcessResult r = run("timedatectl", {"set-time", when});
  if (r.started && r.exitCode == 0) return;
  std::string why = rtrim(r.output);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
  // Empty output is shown as "-".
  c.ui.alert(thai("ตั้งวันที่ของเครื่องไม่ได้ (timedatectl): ") + (why.empty() ? std::string("-") : ui::fromQt(QString::fromUtf8(why.c_str()))),
             thai("  ส่วนกำหนดวันที่และเวลา"));
}

}  // namespace shell::screens
