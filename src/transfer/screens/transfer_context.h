// What the transfer screens work with besides a screen's context: the booking (the merge writes
// through its locks and moves CLASTAC back), the clock the line's limits are measured by, how a
// port named by a setting is opened, the folders of the tables, of the pull's spool and of drive
// A, where the server listens on the network, the line's limits and how often the window steps
// the line.
#pragma once

#include <functional>
#include <string>

#include "accounts/status_booking.h"
#include "platform/clock.h"
#include "transfer/link_open.h"
#include "transfer/transfer_timing.h"
#include "ui/screen_context.h"

namespace transfer::screens {

// Opens the line of a transfer as openPullLink does: the serial port of the setting
// ("COM2:9600,N,8,1"), or, for the modem's pull, what the telephone field names (a number dialled
// on that port, or host:port over TCP/IP). The server opens its port as the cable's.
using LinkOpener =
    std::function<LinkOpening(LinkMode mode, const std::string& portSetting, const std::string& telephoneField)>;

struct TransferScreenContext {
  ui::ScreenContext& screen;
  accounts::BookingContext& booking;
  const platform::Clock& clock;
  LinkOpener openLink;
  std::string dataFolder;  // CDRV2 on this host: the tables merged into
  std::string workFolder;  // CDRV4 on this host: the pull's spool
  std::string station;     // this workstation, naming its spool in a work folder stations may share
  std::string networkListen;  // "Network"/"Listen": where the modem's server also takes calls
  TransferTiming timing = {};
  int stepMs = 50;         // the window reads the line this often
};

// Where this station keeps what it received until the merge takes it: "transfer" for the line,
// "diskette" for drive A.
inline std::string spoolPath(const TransferScreenContext& c, const std::string& what) {
  return c.workFolder + "/" + what + (c.station.empty() ? std::string() : "-" + c.station) + ".spl";
}

}  // namespace transfer::screens
