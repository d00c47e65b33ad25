// libFuzzer target: a ticket form made from the input (one item a line), loaded as a print loads
// it into its work table and printed onto a surface that only measures.
// Refused forms and errors of the form's expressions are expected; a crash, a hang or a sanitizer
// report is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/operator_interface.h"
#include "common/page_surface.h"
#include "platform/clock.h"
#include "run_folder.h"
#include "storage/table_access.h"
#include "weighing/ticket_form.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/workspace.h"

namespace {

class MeasuringSurface : public common::PageSurface {
 public:
  int dpi() const override { return 300; }
  double pageWidth() const override { return 2400; }
  double pageHeight() const override { return 3300; }
  void text(double, double, const std::string&, const common::PageFont&, common::TextAlign) override {}
  double textWidth(const std::string& text, const common::PageFont& font) const override {
    return static_cast<double>(text.size()) * font.height;
  }
  void line(double, double, double, double, const common::PagePen&) override {}
  bool picture(double, double, double, double, const std::string&) override { return false; }
  void newPage() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const platform::FakeClock clock({2024, 12, 15, 10, 30, 0});
  const std::string& folder = fuzzing::runFolder("ticket-form-fuzz");
  fuzzing::writeFile(folder + "/ticket12.txt", data, size);
  xbase::Workspace ws;
  xbase::Runtime rt(ws, clock);
  for (const char* drive : {"CDRV1", "CDRV4"}) rt.vars().declarePublic(drive) = xbase::Value::text(".\\");
  rt.vars().declarePublic("CUSER") = xbase::Value::text("FUZZ");
  // As the program's handler may: an error that allows a default carries on with an empty text,
  // so that the lines after it are printed too.
  rt.setErrorHandler([](const xbase::ErrorInfo& e) {
    xbase::ErrorResolution r;
    r.substitute = e.canDefault;
    r.value = xbase::Value::text("");
    return r;
  });
  common::SilentOperator ui;
  platform::PathMap paths;
  paths.workDir = folder;
  storage::TableAccess access(rt, ui, clock, paths);
  weighing::FormPrint form(rt, access);
  if (form.load(ui, paths, "Ticket12") != weighing::FormLoad::Loaded) return 0;
  const weighing::TicketFonts fonts = weighing::ticketFonts(rt);
  MeasuringSurface page;
  try {
    weighing::PRINTXT(rt, form.docPrn(), 'H', page, fonts, {}, form.file());
  } catch (const xbase::Error&) {
  }
  return 0;
}
