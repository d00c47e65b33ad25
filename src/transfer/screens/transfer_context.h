// What the transfer screens work with besides a screen's context: the booking (the merge writes
// through its locks and moves CLASTAC back), the clock the line's limits are measured by, how a
// port named by a setting is opened, the folders of the tables, of the pull's spool and of drive
// A, the line's limits and how often the window steps the line.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "accounts/status_booking.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "transfer/transfer_timing.h"
#include "ui/screen_context.h"

namespace transfer::screens {

// Opens the port a setting names ("COM2:9600,N,8,1") with its line settings; nullptr when it
// cannot, portName then naming it for the operator ("COM2").
using PortOpener = std::function<std::unique_ptr<platform::SerialPort>(const std::string& setting, std::string& portName)>;

struct TransferScreenContext {
  ui::ScreenContext& screen;
  accounts::BookingContext& booking;
  const platform::Clock& clock;
  PortOpener openPort;
  std::string dataFolder;  // CDRV2 on this host: the tables merged into
  std::string workFolder;  // CDRV4 on this host: the pull's spool
  TransferTiming timing = {};
  int stepMs = 50;         // the window reads the line this often
};

}  // namespace transfer::screens
