// The window of a pull by the line (FILEPULL): the line opened (the port the setting names, or a
// connection over TCP/IP, on which the pull plays the cable's handshake), the pull
// stepped by a timer of the window (never sleeping), its status ("ติดต่อหมายเลข ...", "อ่านข้อมูล
// A001 ระบบ 1-3") and the frames received shown as they come, the meter busy meanwhile; then,
// once the server said the answer was complete, the merge of the spool with a meter, which runs to
// its end. Cancel (also Escape and the close box) while dialling, waiting or receiving hangs up,
// closes the port and merges nothing; during the merge it is refused. Afterwards the operator is
// told how the pull ended ("Receive:" and the server's last line, the fault, or that a cancelled
// or broken pull merged nothing), and CLASTAC goes back to the first day asked when the pull
// merged.
#pragma once

#include "transfer/frame_reader.h"
#include "transfer/screens/transfer_context.h"

namespace transfer::screens {

struct PullOrder {
  RequestScope scope;
  std::string password;
  LinkMode mode = LinkMode::Cable;
  std::string portSetting;
  std::string telephoneField;  // the modem's: a number or host:port
};

enum class PullOutcome { PortClosed, Cancelled, Failed, Merged };

PullOutcome FILEPULL(TransferScreenContext& c, const PullOrder& order);

}  // namespace transfer::screens
