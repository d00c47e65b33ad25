/*
 * Turns the client's pull dialog entries into a PullOrder and hands it to FILEPULL. Mode 1 selects
 * the modem layout, the telephone field and "TMPORT"; any other mode selects the cable layout and
 * "TPORT".
 */
#include "transfer/screens/file_client_screen.h"

#include "common/globals.h"
#include "common/trim.h"
#include "transfer/screens/pull_dialog.h"
#include "transfer/screens/pull_window.h"

namespace transfer::screens {

void FILECLIENT(TransferScreenContext& c, int mode) {
  const bool modem = mode == 1;
  const PullDialogLayout layout =
      modem ? PullDialogLayout{PullFormKind::Modem, "  อ่านข้อมูล On-Line ด้วย Modem", "pullModem", 280, 220, 90}
            : PullDialogLayout{PullFormKind::Cable, "  อ่านข้อมูล On-Line ด้วย Cable", "pullCable", 220, 190, 75};
  const std::optional<PullEntry> entry = pullDialog(c.screen, layout);
  if (!entry) return;
  xbase::Runtime& rt = c.screen.rt;
  PullOrder order;
  // The request is every merchant's only when the trimmed code equals "CUSERSER" as a whole.
  order.scope = PullForm::scope(*entry, common::globalText(rt, "CUSERSER"));
  order.password = common::trimmed(entry->password);
  order.mode = modem ? LinkMode::Modem : LinkMode::Cable;
  // Only the modem passes a telephone field; the cable's is empty.
  order.telephoneField = modem ? entry->telephone : std::string();
  // "COM2:9600,N,8,1" is used when the setting is unset.
  order.portSetting = common::globalText(rt, modem ? "TMPORT" : "TPORT", "COM2:9600,N,8,1");
  FILEPULL(c, order);
}

}  // namespace transfer::screens
