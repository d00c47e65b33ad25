#include "weighing/screens/ticket_printer.h"

#include <QApplication>
#include <QPrinterInfo>

#include "ui/print_job.h"
#include "ui/standard_dialogs.h"
#include "weighing/ticket_form.h"

namespace weighing::screens {

std::string ticketPrinter() {
  const QStringList names = QPrinterInfo::availablePrinterNames();
  for (const QString& n : names)
    if (n.compare("Ticket", Qt::CaseInsensitive) == 0) return n.toStdString();
  for (const QString& n : names)
    if (n.contains("TICKET", Qt::CaseInsensitive)) return n.toStdString();
  return {};
}

bool PROPRN(WeighingContext& c, const std::string& form, const std::string& pdf) {
  xbase::CallScope entered(c.screen.rt.calls(), "ticket_printer", "PROPRN", {xbase::Value::text(form)});
  xbase::Runtime& rt = c.screen.rt;
  if (loadForm(rt, c.screen.access, c.screen.ui, c.screen.paths, form) != FormLoad::Loaded) {
    if (xbase::WorkArea* w = rt.workspace().find("WDATA")) rt.workspace().select(w->number());
    return false;
  }
  for (int hz : {200, 300, 400}) c.screen.sound.tone(hz, 165);
  const xbase::Value* preview = rt.vars().find("CPRINTER");
  const bool straight = preview && preview->type() == xbase::Value::Type::Text && !preview->asText().empty() &&
                        (preview->asText()[0] == 'N' || preview->asText()[0] == 'n');
  ui::PrintJob::Destination destination = ui::PrintJob::Destination::Pdf;
  std::string target = pdf;
  if (pdf.empty()) {
    target = ticketPrinter();
    if (target.empty()) {
      // No ticket printer: the operator chooses one.
      c.screen.ui.beep();
      const std::optional<std::string> chosen = ui::choosePrinter(c.screen.parent);
      if (!chosen) {
        rt.workspace().find("DOCPRN")->close();
        if (xbase::WorkArea* w = rt.workspace().find("WDATA")) rt.workspace().select(w->number());
        return false;
      }
      target = *chosen;
    }
    destination = straight ? ui::PrintJob::Destination::Printer : ui::PrintJob::Destination::Preview;
  }
  ui::PrintJob job("  Ticket Printing", destination, target);
  rt.vars().assign("NPAGE", xbase::Value::number(1));
  const xbase::Value* drv = rt.vars().find("CDRV1");
  const std::string cdrv1 = drv && drv->type() == xbase::Value::Type::Text ? drv->asText() : std::string(".\\");
  PRINTXT(rt, *rt.workspace().find("DOCPRN"), 'H', job, ticketFonts(rt), [&](const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return c.screen.access.hostFile(cdrv1, name.substr(0, dot), dot == std::string::npos ? "" : name.substr(dot));
  });
  rt.workspace().find("DOCPRN")->close();
  const bool ok = job.finish();
  if (!ok) c.screen.ui.alert(job.errorText(), "  Ticket Printing");
  if (xbase::WorkArea* w = rt.workspace().find("WDATA")) rt.workspace().select(w->number());
  QApplication::processEvents();
  return ok;
}

}  // namespace weighing::screens
