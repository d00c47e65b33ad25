// The client's transfer by the line (FILECLIENT): the entry dialog, "  อ่านข้อมูล On-Line ด้วย
// Modem" (mode 1, with the telephone number or host:port) or "... ด้วย Cable", then the pull in
// its window over the port of "Comm"/"Modem" or "Comm"/"Connect", or over TCP/IP to host:port.
#pragma once

#include "transfer/screens/transfer_context.h"

namespace transfer::screens {

void FILECLIENT(TransferScreenContext& c, int mode);

}  // namespace transfer::screens
