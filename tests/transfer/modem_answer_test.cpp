/*
 * Checks modemAnswer, which sorts one line from a modem into Ring, Connect, Ended or Other,
 * regardless of letter case.
 */
#include "transfer/modem_answer.h"

#include <gtest/gtest.h>

namespace transfer {
namespace {

TEST(ModemAnswer, WhatALineMeans) {
  const struct {
    const char* line;
    ModemAnswer meaning;
  } cases[] = {
      {"RING", ModemAnswer::Ring},
      {"ring", ModemAnswer::Ring},
      {"CONNECT 9600/ARQ", ModemAnswer::Connect},
      {"connect", ModemAnswer::Connect},
      {"BUSY", ModemAnswer::Ended},
      {"DELAYED", ModemAnswer::Ended},
      {"NO CARRIER", ModemAnswer::Ended},
      {"NO DIALTONE", ModemAnswer::Ended},
      {"NO ANSWER", ModemAnswer::Ended},
      {"ERROR", ModemAnswer::Ended},
      {"ON CARRIER", ModemAnswer::Ended},
      {"OK", ModemAnswer::Other},
      {"ATDT021234567", ModemAnswer::Other},
      {"", ModemAnswer::Other},
  };
  // A CONNECT line counts as Connect whatever follows it, as in the 9600/ARQ row. OK, an echoed
  // dial command and an empty line all fall to Other.
  for (const auto& c : cases) EXPECT_EQ(modemAnswer(c.line), c.meaning) << c.line;
}

}  // namespace
}  // namespace transfer
