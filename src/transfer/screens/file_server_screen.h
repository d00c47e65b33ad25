// The server's transfer by the line (FILESERVER): the port of "Comm"/"Modem" (mode 1) or
// "Comm"/"Connect" opened, then a window with the server's status ("รอการติดต่อจากเครื่องลูกข่าย",
// "ส่งข้อมูล A001 ระบบ 1-3") that answers calls until Cancel closes it and the port; the modem's
// server also answers calls over TCP/IP on "Network"/"Listen", one call at a time, and serves
// there alone when its port cannot be opened (the port's fault in the window's note). The server
// runs unattended: nothing it meets while it serves stops it at a message; what the tables say
// (a table that cannot be opened) and how the last call ended are shown in the window instead.
#pragma once

#include "transfer/screens/transfer_context.h"

namespace transfer::screens {

void FILESERVER(TransferScreenContext& c, int mode);

}  // namespace transfer::screens
