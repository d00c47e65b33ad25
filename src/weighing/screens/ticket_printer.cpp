/*
 * Prints the current record's form through PROPRN. The form is loaded first; on success three
 * rising tones sound, and CPRINTER decides whether a preview comes first. The target is either the
 * given PDF file or the printer that printTargetFor chooses. PRINTXT then renders the form into a
 * PrintJob, resolving file names under CDRV1, after which the form is released and the job
 * finished. Every exit path selects WDATA again.
 */
#include "weighing/screens/ticket_printer.h"

#include <QApplication>

#include "ui/print_job.h"
#include "ui/printer_choice.h"
#include "weighing/ticket_form.h"

namespace weighing::screens {

bool PROPRN(WeighingContext& c, const std::string& form, const std::string& pdf) {
  xbase::CallScope entered(c.screen.rt.calls(), "ticket_printer", "PROPRN", {xbase::Value::text(form)});
  xbase::Runtime& rt = c.screen.rt;
  FormPrint loaded(rt, c.screen.access);
  // A form that does not load returns false without sound or printing.
  if (loaded.load(c.screen.ui, c.screen.paths, form) != FormLoad::Loaded) {
    if (xbase::WorkArea* w = rt.workspace().find("WDATA")) rt.workspace().select(w->number());
    return false;
  }
  // Three tones at 200, 300 and 400, each with a duration of 165.
  for (int hz : {200, 300, 400}) c.screen.sound.tone(hz, 165);
  const xbase::Value* preview = rt.vars().find("CPRINTER");
  // The preview is skipped only when CPRINTER is text starting with N or n; for example, "No"
  // prints straight, while a missing, non-text or empty CPRINTER keeps the preview.
  const bool straight = preview && preview->type() == xbase::Value::Type::Text && !preview->asText().empty() &&
                        (preview->asText()[0] == 'N' || preview->asText()[0] == 'n');
  // A given PDF path bypasses the printer choice entirely.
  const std::optional<ui::PrintTarget> target =
      pdf.empty() ? ui::printTargetFor("Ticket", c.screen.parent, c.screen.ui)
                  : std::optional<ui::PrintTarget>({ui::PrintTarget::Kind::Pdf, pdf});
  // The loaded form is released on this path too before returning.
  if (!target) {  // the operator chose no printer
    loaded.release();
    if (xbase::WorkArea* w = rt.workspace().find("WDATA")) rt.workspace().select(w->number());
    return false;
  }
  // Previews only when printing to a printer (no PDF) and CPRINTER does not say otherwise.
  ui::PrintJob job("  Ticket Printing", *target, pdf.empty() && !straight);
  // The form starts counting pages at 1.
  rt.vars().assign("NPAGE", xbase::Value::number(1));
  const xbase::Value* drv = rt.vars().find("CDRV1");
  // Without a text CDRV1, file names resolve relative to ".\\".
  const std::string cdrv1 = drv && drv->type() == xbase::Value::Type::Text ? drv->asText() : std::string(".\\");
  PRINTXT(
      rt, loaded.docPrn(), 'H', job, ticketFonts(rt),
      [&](const std::string& name) {
        // Splits at the last dot: "logo.bmp" gives "logo" and ".bmp", while a name with no dot
        // stays whole with an empty extension.
        const size_t dot = name.find_last_of('.');
        return c.screen.access.hostFile(cdrv1, name.substr(0, dot), dot == std::string::npos ? "" : name.substr(dot));
      },
      loaded.file());
  loaded.release();
  // The job is finished after the form has been released; a failure is shown to the operator as an
  // alert.
  const bool ok = job.finish();
  if (!ok) c.screen.ui.alert(job.errorText(), "  Ticket Printing");
  if (xbase::WorkArea* w = rt.workspace().find("WDATA")) rt.workspace().select(w->number());
  // Lets pending GUI events run before control returns to the screen.
  QApplication::processEvents();
  // False when the job failed, or when it finished without printing anything.
  return ok && job.printed();
}

}  // namespace weighing::screens
