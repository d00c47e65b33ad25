/*
 * Reprints one stored ticket or document to a PDF file without a window. It reads the four options
 * in pairs and loads the installation through HeadlessProgram. It then opens the code tables and
 * STATUS when their files exist, opens the transaction table of the kind on its first index, and
 * scans for the record whose TICKET matches. The record is shown into the runtime before its form
 * is loaded, and the form is printed by PRINTXT into a PDF print job. The form and the tables are
 * released before the job is finished.
 */
#include "app/ticket_command.h"

#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/console_operator.h"
#include "app/headless_program.h"
#include "app/offscreen_application.h"
#include "app/tool_commands.h"
#include "common/globals.h"
#include "platform/file.h"
#include "platform/sound.h"
#include "shell/config.h"
#include "storage/table_access.h"
#include "ui/print_job.h"
#include "weighing/family.h"
#include "weighing/record_display.h"
#include "weighing/ticket_form.h"
#include "xbase/codepage.h"
#include "xbase/error.h"

namespace app {

using xbase::Value;

int ticketCommand(const std::vector<std::string>& args) {
  int kind = 0;
  std::string ticket, pdf, configPath = shell::kDefaultConfigFile;
  // Options are read in pairs. A trailing option with no value never enters the loop, but the odd
  // size is caught by the check below.
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    // A value that is not a number becomes 0 and is left to the weighing::family check below.
    if (args[i] == "--kind") kind = std::atoi(args[i + 1].c_str());
    else if (args[i] == "--ticket") ticket = args[i + 1];
    else if (args[i] == "--pdf") pdf = args[i + 1];
    else if (args[i] == "--config") configPath = args[i + 1];
    else {
      std::cerr << "ticket: unexpected argument " << args[i] << "\n";
      return 2;
    }
  }
  // A missing ticket or PDF path, an unknown kind or an odd number of arguments all give the usage
  // lines and exit 2.
  if (args.size() % 2 != 0 || !weighing::family(kind) || ticket.empty() || pdf.empty()) {
    return toolUsage("ticket", std::cerr);
  }
  // Qt draws the PDF.
  auto application = offscreenApplication();
  HeadlessProgram program;
  if (!program.load(configPath, "ticket")) return 1;
  xbase::Workspace& ws = program.station.ws;
  xbase::Runtime& rt = program.station.rt;
  ConsoleOperator& ui = program.ui;
  shell::Configuration& config = program.station.config;
  storage::TableAccess& access = program.station.access();
  // Each folder global defaults to ".\\" when it is not set. CDRV1 is where the code tables and
  // the form's files are looked up, and CDRV2 is where STATUS and the transaction table are looked
  // up.
  const std::string cdrv1 = common::globalText(rt, "CDRV1", ".\\"), cdrv2 = common::globalText(rt, "CDRV2", ".\\");
  // The names on the ticket come from the code tables and the balance from the day records; a
  // table that is missing leaves its names empty.
  for (const char* table : {"COMPANY", "FARMER", "PRODUCT"})
    if (platform::isFile(access.hostFile(cdrv1, table, ".DBF"))) access.OPEN(cdrv1, table, "CODE", false, table, table);
  if (platform::isFile(access.hostFile(cdrv2, "STATUS", ".DBF")))
    access.OPEN(cdrv2, "STATUS", "DTOS(DATE)+CODE", false, "STATUS", "STATUS");
  const weighing::Family& family = *weighing::family(kind);
  const storage::TransactionKind& k = family.descriptor();
  const std::string table = k.table;
  const storage::IndexDef& first = k.tableDef().indexes[0];
  // The table is opened on the first index of its definition, so the scan below runs in that
  // index's order.
  if (!access.OPEN(cdrv2, table, first.expression, false, table, first.name, k.alias)) {
    std::cerr << "ticket: the table " << table << " cannot be opened\n";
    return 1;
  }
  // This relies on the OPEN above having registered the work area under k.alias.
  xbase::WorkArea& w = *ws.find(k.alias);
  std::string wanted = ticket;
  // The number is left-padded with zeros to six characters, so "42" becomes "000042". Longer
  // numbers are left unchanged.
  wanted.insert(0, wanted.size() < 6 ? 6 - wanted.size() : 0, '0');
  // A linear scan from the top, comparing the TICKET text. The first record that matches in index
  // order is the one printed.
  for (w.goTop(); !w.eof() && w.get("TICKET").asText() != wanted; w.skip(1)) {}
  if (w.eof()) {
    std::cerr << "ticket: no " << (family.document() ? "document " : "ticket ") << wanted << " in " << table << "\n";
    return 1;
  }
  rt.vars().declarePublic("CSTEP") = Value::number(0);
  weighing::showRecord(rt, kind);
  // Documents use the form for their kind alone. Tickets also pass the record's STAT, so the form
  // chosen depends on the record's state.
  const std::string form = weighing::ticketForm(kind, family.document() ? "" : w.get("STAT").asText());
  weighing::FormPrint loaded(rt, access);
  // Any result other than Loaded ends the command with exit 1.
  if (loaded.load(ui, config.pathMap(), form) != weighing::FormLoad::Loaded) return 1;
  ui::PrintJob job("  Ticket Printing", ui::PrintJob::Destination::Pdf, pdf);
  try {
    weighing::PRINTXT(
        rt, loaded.docPrn(), 'H', job, weighing::ticketFonts(rt),
        [&](const std::string& name) {
          // Splits a file name from the form at its last dot, so "LOGO.BMP" becomes name "LOGO"
          // and extension ".BMP" under CDRV1. With no dot, npos keeps the whole name, and
          // min(size, npos) gives an empty extension.
          return access.hostFile(cdrv1, name.substr(0, name.find_last_of('.')),
                                 name.substr(std::min(name.size(), name.find_last_of('.'))));
        },
        loaded.file());
  } catch (const xbase::Error& e) {
    std::cerr << "ticket: " << e.what() << "\n";
    return 1;
  }
  // The form and every table are released before finish. A failure of finish is reported with the
  // job's error text and exit 1.
  loaded.release();
  ws.closeAll();
  if (!job.finish()) {
    std::cerr << "ticket: " << job.errorText() << "\n";
    return 1;
  }
  std::cout << pdf << ": " << (family.document() ? "document " : "ticket ") << wanted << " of " << table << " (" << form << ")\n";
  return 0;
}

}  // namespace app
