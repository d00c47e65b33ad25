/*
 * Classifies a modem answer by searching the upper-cased line in a fixed order: "CONNECT" first,
 * then any ending word, then "RING", and otherwise Other. So a line holding both "BUSY" and "RING"
 * reads as Ended.
 */
#include "transfer/modem_answer.h"

#include <string>

#include "platform/host_path.h"

namespace transfer {

ModemAnswer modemAnswer(std::string_view line) {
  const std::string upper = platform::asciiUpper(std::string(line));
  const auto has = [&](const char* word) { return upper.find(word) != std::string::npos; };
  if (has("CONNECT")) return ModemAnswer::Connect;
  for (const char* ended : {"DELAY", "BUSY", "ON CARR", "NO CARRIER", "NO DIALTONE", "NO ANSWER", "ERROR"})
    if (has(ended)) return ModemAnswer::Ended;
  if (has("RING")) return ModemAnswer::Ring;
  return ModemAnswer::Other;
}

}  // namespace transfer
