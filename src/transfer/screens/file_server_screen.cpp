#include "transfer/screens/file_server_screen.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "common/globals.h"
#include "common/thai_text.h"
#include "storage/table_access.h"
#include "transfer/frame_reader.h"
#include "transfer/request_service.h"
#include "transfer/screens/status_operator.h"
#include "transfer/server_poll.h"
#include "ui/dialog.h"
#include "ui/qt_text.h"
#include "ui/text_fit.h"
#include "ui/timer.h"

namespace transfer::screens {

using common::thai;

namespace {

// What the window says of a call that ended other than completed, when the server knows why.
std::string endNote(const ServerPoll& poll) {
  switch (poll.lastEnd()) {
    case CallEnd::ReadError: return poll.lastFault().empty() ? std::string(kReadError) : poll.lastFault();
    case CallEnd::IncorrectPassword: return std::string(kIncorrectPassword);
    default: return {};
  }
}

}  // namespace

void FILESERVER(TransferScreenContext& c, int mode) {
  ui::ScreenContext& s = c.screen;
  s.rt.workspace().closeAll();
  std::string portName;
  std::unique_ptr<platform::SerialPort> port =
      c.openPort(common::globalText(s.rt, mode == 1 ? "TMPORT" : "TPORT", "COM2:9600,N,8,1"), portName);
  StatusOperator quiet;
  storage::TableAccess access(s.rt, quiet, c.clock, s.paths);
  std::optional<ServerPoll> poll;
  if (port) poll.emplace(*port, c.clock, RequestService(access, s.rt), c.timing);
  if (!poll || !poll->start()) {
    if (port) port->close();
    s.ui.message(thai("ไม่สามารถเปิด ") + portName + thai(" ได้"), thai("  ส่วนบริการส่งข้อมูลระบบ On-Line"));
    return;
  }

  ui::Dialog window(s.parent, 250, 90,
                    thai(mode == 1 ? "  ส่งข้อมูลระบบ On-Line ด้วย Modem" : "  ส่งข้อมูลระบบ On-Line ด้วย Cable"),
                    s.screenFont);
  QDialog* w = window.widget();
  w->setObjectName("serverStatus");
  QLabel* status = window.label(8, 0, poll->status(), 125, 12);
  status->setObjectName("status");
  status->setAlignment(Qt::AlignCenter);
  // The last call's fault, or what a table said, for the operator who comes back to the server.
  QLabel* note = window.label(20, 0, {}, 125, 10);
  note->setObjectName("note");
  note->setAlignment(Qt::AlignCenter);
  CallEnd shownEnd = CallEnd::None;
  ui::Timer steps(c.stepMs, [&] {
    poll->TRANCHK();
    status->setText(ui::toQt(poll->status()));
    ui::fitText(status, false);
    if (poll->lastEnd() != shownEnd) {
      shownEnd = poll->lastEnd();
      if (const std::string why = endNote(*poll); !why.empty()) quiet.setNote(why);
    }
    note->setText(ui::toQt(quiet.note()));
    ui::fitText(note, false);
  });
  window.button(32, 47, 30, 12, thai("&ยกเลิก"), [&window] { window.reject(); }, ui::ButtonRole::Cancel)
      ->setObjectName("cancel");
  window.onShown([&] {
    ui::fitTitle(*w);
    steps.activate();
  });
  window.exec();
  steps.deactivate();
  poll.reset();
  port->close();
  s.rt.workspace().closeAll();
}

}  // namespace transfer::screens
