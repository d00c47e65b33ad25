#include "transfer/screens/file_server_screen.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "common/globals.h"
#include "common/thai_text.h"
#include "storage/table_access.h"
#include "transfer/frame_reader.h"
#include "transfer/network_server.h"
#include "transfer/request_service.h"
#include "transfer/screens/status_operator.h"
#include "transfer/server_note.h"
#include "transfer/server_poll.h"
#include "ui/dialog.h"
#include "ui/qt_text.h"
#include "ui/text_fit.h"
#include "ui/timer.h"

namespace transfer::screens {

using common::thai;

void FILESERVER(TransferScreenContext& c, int mode) {
  ui::ScreenContext& s = c.screen;
  s.rt.workspace().closeAll();
  LinkOpening opening =
      c.openLink(LinkMode::Cable, common::globalText(s.rt, mode == 1 ? "TMPORT" : "TPORT", "COM2:9600,N,8,1"), {});
  StatusOperator quiet;
  storage::TableAccess access(s.rt, quiet, c.clock, s.paths);
  std::unique_ptr<platform::SerialPort> port = std::move(opening.link.port);
  std::optional<ServerPoll> poll;
  if (port) poll.emplace(*port, c.clock, RequestService(access, s.rt), c.timing);
  std::string lineFault;
  if (!poll || !poll->start()) {
    poll.reset();
    if (port) port->close();
    port.reset();
    lineFault = opening.ok() ? cannotOpenText(opening.link.name) : opening.fault;
  }
  // The modem's server also takes calls over TCP/IP, where the configuration says; the line that
  // cannot be had (the port, or the address) is told in the window while the other one serves.
  NetworkServer network(c.clock, RequestService(access, s.rt), c.timing);
  ServerNote shown;
  if (mode == 1) {
    std::string fault, detail;
    if (!network.listen(c.networkListen, fault, detail)) shown.setStanding(fault);
  }
  if (!poll && !network.listening()) {
    s.ui.message(lineFault, thai("  ส่วนบริการส่งข้อมูลระบบ On-Line"));
    return;
  }
  if (!poll) shown.setStanding(lineFault);

  ui::Dialog window(s.parent, 250, 90,
                    thai(mode == 1 ? "  ส่งข้อมูลระบบ On-Line ด้วย Modem" : "  ส่งข้อมูลระบบ On-Line ด้วย Cable"),
                    s.screenFont);
  QDialog* w = window.widget();
  w->setObjectName("serverStatus");
  QLabel* status = window.label(8, 0, waitingForCallText(), 125, 12);
  status->setObjectName("status");
  status->setAlignment(Qt::AlignCenter);
  // The last call's fault, or what a table said, for the operator who comes back to the server.
  QLabel* note = window.label(20, 0, {}, 125, 10);
  note->setObjectName("note");
  note->setAlignment(Qt::AlignCenter);
  ui::Timer steps(c.stepMs, [&] {
    // One call at a time: the network's caller is not served while the line has a call.
    if (!poll || poll->state() == ServerPoll::State::WaitingForCall) network.step();
    if (poll && !network.inCall()) poll->TRANCHK();
    status->setText(ui::toQt(network.inCall() || !poll ? network.status() : poll->status()));
    ui::fitText(status, false);
    if (!quiet.note().empty()) {
      shown.said(quiet.note());
      quiet.setNote({});
    }
    if (poll) shown.follow(ServerNote::Line::Serial, poll->tally());
    shown.follow(ServerNote::Line::Network, network.tally());
    note->setText(ui::toQt(shown.text()));
    ui::fitText(note, false);
  });
  QPushButton* cancel = window.button(32, 47, 30, 12, thai("&ยกเลิก"), [&window] { window.reject(); }, ui::ButtonRole::Cancel);
  cancel->setObjectName("cancel");
  window.onShown([&] {
    // A window widened for its title keeps its texts and button in the middle.
    ui::fitTitle(*w);
    const int width = status->parentWidget()->width();
    for (QLabel* label : {status, note}) label->setGeometry(0, label->y(), width, label->height());
    cancel->move((width - cancel->width()) / 2, cancel->y());
    steps.activate();
  });
  window.exec();
  steps.deactivate();
  network.close();
  poll.reset();
  if (port) port->close();
  s.rt.workspace().closeAll();
}

}  // namespace transfer::screens
