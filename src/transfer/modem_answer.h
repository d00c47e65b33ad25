// What a modem's answer line means to the side waiting for a connection, upper-cased and found
// anywhere in the line: "RING" a call, "CONNECT" the line made, "DELAY", "BUSY", "ON CARR" and also
// "NO CARRIER", "NO DIALTONE", "NO ANSWER" and "ERROR" the attempt ended ("ON CARR" is not in
// "NO CARRIER", so a dial would otherwise wait its whole limit after the modem gave up).
#pragma once

#include <string_view>

namespace transfer {

enum class ModemAnswer { Other, Ring, Connect, Ended };

ModemAnswer modemAnswer(std::string_view line);

}  // namespace transfer
