// The diskette of a transfer as the operator starts it: on the server DISKSERVER asks a merchant
// code and a range of days and writes the diskette in drive A ("Drives" says which folder it is),
// on the client DISKCLIENT asks the code and reads the diskette into the tables. Each runs in a
// window that shows the file at hand ("สร้างข้อมูลระบบ 3"), then tells the fault that stopped it,
// if any, and how it ended.
#pragma once

#include "transfer/screens/transfer_context.h"

namespace transfer::screens {

void DISKSERVER(TransferScreenContext& c);
void DISKCLIENT(TransferScreenContext& c);

}  // namespace transfer::screens
