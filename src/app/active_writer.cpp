/*
 * Gives a booking the callback that writes its Active day to the configuration; a failed write
 * throws an I/O error naming the file.
 */
#include "app/active_writer.h"

#include <cerrno>

#include "platform/file.h"
#include "xbase/value_text.h"

namespace app {

std::function<void(xbase::JulianDay)> bookingActiveWriter(shell::Configuration& config) {
  // config is captured by reference, so it must outlive the returned function.
  return [&config](xbase::JulianDay day) {
    if (!config.writeKey("Date", "Active", xbase::dateToText(day)))
      throw platform::IoError(EIO, "write", config.hostPath());
  };
}

}  // namespace app
