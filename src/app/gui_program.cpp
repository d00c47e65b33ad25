/*
 * Wires the graphical program together. runProgram builds the workstation, the error handler and
 * the operator interface, finds or creates the configuration, then hands shell::runStartup its
 * steps as lambdas: open the station, log in, run the period closing and run the main window. The
 * steps share locals captured by reference; screen is filled by the routines step and used by
 * every later one, and closingContext makes the closing lock and context on first use. The
 * main-window step builds each screen's context and maps menu action names such as POPCODE(3) or
 * FGBACKUP(1) to lambdas that run them.
 */
#include "app/gui_program.h"
#include "common/globals.h"

#include <QApplication>
#include <QMainWindow>
#include <filesystem>
#include <optional>

#include "accounts/screens/account_status.h"
#include "accounts/recalculation_start.h"
#include "accounts/screens/period_closing_dialog.h"
#include "app/config_location.h"
#include "app/first_start_dialog.h"
#include "app/workstation.h"
#include "codes/screens/code_browser.h"
#include "codes/screens/image_viewer.h"
#include "common/config_number.h"
#include "common/thai_text.h"
#include "platform/alsa_sound.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "reports/screens/report_screen.h"
#include "shell/config.h"
#include "shell/error_handler.h"
#include "shell/error_log.h"
#include "shell/ini_file.h"
#include "shell/screens/main_window.h"
#include "shell/screens/settings_dialogs.h"
#include "shell/startup.h"
#include "storage/screens/audit_list_screen.h"
#include "storage/screens/maintenance_dialog.h"
#include "storage/screens/set_screens.h"
#include "storage/transaction_kind.h"
#include "transfer/screens/disk_screens.h"
#include "transfer/screens/file_client_screen.h"
#include "transfer/screens/file_server_screen.h"
#include "ui/error_dialog.h"
#include "ui/font_map.h"
#include "ui/qt_operator.h"
#include "ui/standard_dialogs.h"
#include "users/login.h"
#include "users/permissions.h"
#include "users/screens/login_dialog.h"
#include "weighing/screens/transaction_screen.h"
#include "xbase/value_text.h"
#include "xbase/function_args.h"

namespace app {

using common::thai;
using xbase::Value;

namespace {

constexpr const char* kErrorLog = "Error.log";

// A picture of the installation that could not be read goes into the error log; the window
// shows a plain stand-in.
void logMissingPicture(const platform::Clock& clock, const std::string& file) {
  // Each picture that cannot be read adds one note, stamped with the clock's time.
  shell::addErrorNote(kErrorLog, clock.now(), "cannot read picture " + file);
}

}  // namespace

std::string desktopTool(const std::string& configured, bool editor) {
  std::string c = configured;
  // Trailing blanks are cut, so a setting of only blanks counts as empty: find_last_not_of gives
  // npos, and npos + 1 wraps to 0, which erases the whole text.
  c.erase(c.find_last_not_of(' ') + 1);
  // A configured program is looked up alone; if it is not found, none of the default candidates
  // below is tried.
  if (!c.empty()) return platform::findProgram({c});
  if (editor) return platform::findProgram({"gnome-text-editor", "gedit", "mousepad", "pluma", "xed", "kate", "kwrite",
                                            "featherpad", "leafpad", "xedit"});
  return platform::findProgram({"gnome-calculator", "galculator", "kcalc", "mate-calc", "qalculate-gtk", "xcalc"});
}

int runProgram(const std::vector<std::string>& args) {
  platform::SystemClock clock;
  ui::QtOperator ui;
  platform::AlsaSound sound;
  ui.setSound(&sound);
  Workstation station(clock, ui, sound);
  xbase::Runtime& rt = station.rt;
  shell::Configuration& config = station.config;
  ui::QtErrorDialog errorDialog(kErrorLog);
  // std::exit ends the process from inside the handler, so the locals of runProgram are never
  // destroyed.
  shell::ErrorHandler handler(rt, errorDialog, clock, kErrorLog, [](int code) {
    QApplication::closeAllWindows();
    std::exit(code);
  });
  // Without an argument the configuration is looked up; where there is none, the first start
  // makes or opens one.
  ConfigLocation where = locateConfiguration(args, lookupPlaces());
  std::optional<Account> newAdministrator;
  if (where.found == ConfigLocation::Found::Fault) {
    ui.message(where.problem, "yardscale");
    // A fault in locating the configuration ends the program with 1 before anything opens.
    return 1;
  }
  if (where.found == ConfigLocation::Found::None) {
    const FirstStart first = offerFirstStart(nullptr, lookupPlaces(), ui, clock);
    // Cancelling the first start ends the program with 0.
    if (first.config.empty()) return 0;
    where = pointedAt(first.config);
    newAdministrator = first.administrator;
  }
  if (!where.workingFolder.empty()) {
    std::error_code ec;
    // The error_code form keeps a failed change of folder from throwing; start-up then goes on in
    // the current folder.
    std::filesystem::current_path(where.workingFolder, ec);
  }
  // These stay empty until the steps fill them, and they outlive every step because the lambdas
  // below refer to them.
  std::optional<ui::ScreenContext> screen;
  std::optional<storage::ClosingLock> closingLock;
  std::optional<accounts::screens::ClosingScreenContext> closing;

  shell::StartupSteps steps;
  steps.routines = [&] {
    // This step must have run before the others, because it fills screen, which the login, closing
    // and main-window steps dereference.
    station.open();
    station.registerRoutines();
    const QFont font = ui::screenFont(common::globalText(rt, "CFONT0"), common::configNumber(common::globalText(rt, "CHEIGHT0")));
    QApplication::setFont(font);
    screen.emplace(ui::ScreenContext{rt, station.access(), ui, sound, config.pathMap(), font, nullptr});
    // The second argument is optional and becomes an empty text when it is not given; the function
    // always returns .T.
    rt.registerFunction("SHOWIMAGE", [&screen](xbase::Runtime& r, std::span<const Value> a) {
      xbase::FunctionArgs call(r, "SHOWIMAGE", a);
      codes::screens::SHOWIMAGE(*screen, call.text(0), call.given(1) ? call.text(1) : std::string());
      return Value::logical(true);
    });
  };
  // The administrator who just made the installation is in at once.
  steps.login = [&] {
    // newAdministrator is set only after a first start made a new installation; opening an
    // existing configuration leaves it empty, so PASSWC asks for the login.
    if (newAdministrator)
      return users::USERCHK(rt, station.access(), ui, newAdministrator->code, newAdministrator->password);
    return users::screens::PASSWC(*screen);
  };
  // The period closing, at start-up for the days not closed yet, and from the menu and toolbar.
  auto closingContext = [&]() -> accounts::screens::ClosingScreenContext& {
    // The first call makes the lock on the CDRV2 host folder and the context; later calls return
    // the same ones, so start-up closing, CLOSECALC, the reports, the set screens and booking
    // share one lock.
    if (!closing) {
      closingLock.emplace(config.hostFolder("CDRV2"));
      closing.emplace(accounts::screens::ClosingScreenContext{
          *screen, *closingLock,
          [&config](xbase::JulianDay day) { return config.writeKey("Date", "Active", xbase::dateToText(day)); },
          platform::hostName()});
    }
    return *closing;
  };
  steps.closing = [&] { accounts::screens::CLOSECALC(closingContext(), false); };
  steps.closingStart = [&] { return accounts::closingStart(rt, closingContext().lock).day; };
  steps.mainWindow = [&] {
    // These contexts live only while this step runs, and the action lambdas capture them by
    // reference, so they are valid only during window.run.
    shell::screens::MainWindowContext context{rt, ui, config.pathMap(), screen->screenFont, {}, {}};
    context.missingPicture = [&clock](const std::string& file) { logMissingPicture(clock, file); };
    shell::screens::SettingsContext settings{rt, station.access(), ui, config, screen->screenFont, nullptr};
    shell::IniFile ini;
    // This ini is read once, for the Programs settings; the weighing lookup below reads the file
    // again on every call, so it sees edits made since start-up.
    ini.load(config.hostPath());
    auto& actions = context.actions;
    // One action per code table, POPCODE(1) to POPCODE(5), each capturing its table number by
    // value.
    for (int table = 1; table <= 5; ++table)
      actions["POPCODE(" + std::to_string(table) + ")"] = [&screen, table] { codes::screens::POPCODE(*screen, 1, table); };
    actions["VARSET"] = [&settings] { shell::screens::VARSET(settings); };
    // The weighing screens.
    storage::RunningNumbers& numbers = station.numbers();
    accounts::BookingContext& booking = station.booking();
    // Calling closingContext here makes sure the lock exists before any weighing books.
    booking.closing = &closingContext().lock;
    booking.closingWait = accounts::screens::bookingWait(nullptr);
    scale::screens::ReadingContext reading{rt, ui, clock,
                                           [&config](int scale) { return config.portDevice("COM" + std::to_string(scale)); },
                                           screen->screenFont, nullptr, {}};
    weighing::screens::WeighingContext weighingContext{
        *screen, numbers, booking, reading, [&config](const std::string& section, const std::string& key) {
          shell::IniFile fresh;
          fresh.load(config.hostPath());
          // A missing key gives an empty text.
          return fresh.get(section, key).value_or(std::string());
        }};
    // The nine transaction screens.
    for (const storage::TransactionKind& k : storage::transactionKinds())
      actions[k.routine] = [&weighingContext, kind = k.number] {
        weighing::screens::transactionScreen(weighingContext, kind);
      };
    // The reports: the pending closing first.
    reports::screens::ReportScreenContext reportContext{
        *screen, [&closingContext] { return accounts::screens::closeBeforeReport(closingContext()); }};
    actions["REPORT"] = [&reportContext] { reports::screens::REPORT(reportContext); };
    actions["AUDITLIST"] = [&screen, &rt] {
      // The permission level is read from CTRUSTEE each time the action runs, so a change of
      // operator is seen.
      storage::screens::AUDITLIST(*screen, users::permissionLevel(common::globalText(rt, "CTRUSTEE"), 12));
    };
    // File maintenance, backup, deletion and restore. A record backup holds the closing lock; a
    // record restore lowers the installation's recalculation start to the first day it brings back.
    actions["FGINDEX"] = [&screen] { storage::screens::FGINDEX(*screen); };
    storage::screens::SetScreenContext setContext{
        *screen, closingContext().lock, closingContext().host,
        [&closingContext](xbase::JulianDay day) { accounts::recalculationStartBeside(closingContext().lock).lower(day); }};
    for (int set = 1; set <= 2; ++set) {
      // Sets 1 and 2 give the actions FGBACKUP(1), FGBACKUP(2), FGRESTORE(1) and FGRESTORE(2).
      actions["FGBACKUP(" + std::to_string(set) + ")"] = [&setContext, set] { storage::screens::FGBACKUP(setContext, set); };
      actions["FGRESTORE(" + std::to_string(set) + ")"] = [&setContext, set] {
        storage::screens::FGRESTORE(setContext, set);
      };
    }
    actions["FGDELETE"] = [&screen] { storage::screens::FGDELETE(*screen); };
    // The transfers; the menu runs the server's side or the client's as the installation is one.
    transfer::screens::TransferScreenContext transferContext{
        *screen, booking, clock,
        [&config](transfer::LinkMode mode, const std::string& setting, const std::string& telephone) {
          // Port names from the transfer setting are resolved to devices through the
          // configuration.
          return transfer::openPullLink(mode, setting, telephone,
                                        [&config](const std::string& port) { return config.portDevice(port); });
        },
        config.hostFolder("CDRV2"), config.hostFolder("CDRV4"), platform::hostName(), config.networkListen()};
    for (int mode = 1; mode <= 2; ++mode) {
      // Modes 1 and 2 give FILESERVER(1), FILESERVER(2), FILECLIENT(1) and FILECLIENT(2).
      actions["FILESERVER(" + std::to_string(mode) + ")"] = [&transferContext, mode] {
        transfer::screens::FILESERVER(transferContext, mode);
      };
      actions["FILECLIENT(" + std::to_string(mode) + ")"] = [&transferContext, mode] {
        transfer::screens::FILECLIENT(transferContext, mode);
      };
    }
    actions["DISKSERVER"] = [&transferContext] { transfer::screens::DISKSERVER(transferContext); };
    actions["DISKCLIENT"] = [&transferContext] { transfer::screens::DISKCLIENT(transferContext); };
    actions["CLOSECALC"] = [&closingContext] { accounts::screens::CLOSECALC(closingContext(), true); };
    actions["COMSTATUS"] = [&screen, &rt, &closingContext] {
      accounts::screens::COMSTATUS(*screen, users::permissionLevel(common::globalText(rt, "CTRUSTEE"), 10),
                                   &closingContext().lock);
    };
    for (int n = 1; n <= 6; ++n)
      actions["FONTSEL(" + std::to_string(n) + ")"] = [&settings, n] { shell::screens::FONTSEL(settings, n); };
    actions["DTSET"] = [&settings] { shell::screens::DTSET(settings); };
    actions["PRINTER"] = [] { ui::printerSetup(QApplication::activeWindow()); };
    const struct {
      const char* action;
      const char* key;
      bool editor;
    } tools[] = {{"NOTEPAD", "Editor", true}, {"CALC", "Calculator", false}};
    for (const auto& t : tools) {
      // The program is resolved once, when the window starts; if it is missing, the message
      // appears each time the action is used.
      const std::string program = desktopTool(ini.get("Programs", t.key).value_or(""), t.editor);
      const std::string key = t.key;
      // program and key are copied, because the loop's strings do not outlive this step.
      actions[t.action] = [&ui, program, key] {
        if (program.empty() || !platform::startProcess(program, {}))
          ui.message(thai("ไม่พบโปรแกรมที่จะเรียกใช้ กำหนดได้ในหมวด [Programs] ค่า ") + key, thai("  ส่วนเรียกใช้โปรแกรม"));
      };
    }
    shell::screens::MainWindow window(context);
    // The parents are set only now, because the contexts were made before the window existed.
    settings.parent = window.widget();
    screen->parent = window.widget();
    reading.parent = window.widget();
    // Tells the error handler that the main window is running, only for as long as run lasts.
    handler.setMainWindowRunning(true);
    const int code = window.run();
    handler.setMainWindowRunning(false);
    return code;
  };
  // Whatever the steps or runStartup report as a problem is shown once; the exit code comes from
  // the startup result.
  const shell::StartupResult result = shell::runStartup({where.path}, rt, handler, config, clock, steps);
  if (!result.problem.empty()) ui.message(result.problem, "yardscale");
  return result.exitCode;
}

}  // namespace app
