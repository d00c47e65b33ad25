// The preview of a print job: its pages at the width of the window, with Thai controls to turn
// the pages, zoom, print and close. Printing from it draws the pages once more on the job's own
// printer (a printer, or a PDF file) and closes the preview.
#pragma once

#include <functional>
#include <string>

class QPrinter;
class QWidget;

namespace ui {

// Shows the preview until the operator prints or closes it; paint draws every page on the
// printer it is handed (the preview's pages, forPreview true, then the printer itself). print, when given, does
// the printing instead of painting on the printer (a PDF file the job writes itself). True when
// printed. stopped, when given, is asked once the preview's pages are drawn (before the window
// shows): true leaves the preview unshown.
bool showPrintPreview(QWidget* parent, QPrinter& printer, const std::string& title,
                      const std::function<void(QPrinter&, bool forPreview)>& paint, const std::function<void()>& print = {},
                      const std::function<bool()>& stopped = {});

}  // namespace ui
