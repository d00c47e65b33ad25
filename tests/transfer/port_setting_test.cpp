/*
 * Checks readPortSetting on mode strings of the form port:baud,parity,data bits,stop bits. A good
 * string reads into port and line fields, with the port and parity uppercased and outer blanks
 * ignored. A refused string gives a fault that quotes the input. Refused here are COM5, a missing
 * or extra field, baud 9601 or 96OO, parity X, 9 data bits and 3 stop bits.
 */
#include "transfer/port_setting.h"

#include <gtest/gtest.h>

namespace transfer {
namespace {

TEST(PortSetting, ModeStrings) {
  struct Case {
    const char* text;
    bool reads;
    const char* port;
    int baud;
    char parity;
    int dataBits, stopBits;
  };
  const Case cases[] = {
      {"COM2:9600,N,8,1", true, "COM2", 9600, 'N', 8, 1},
      {"com1:19200,e,7,2", true, "COM1", 19200, 'E', 7, 2},
      {" COM4:2400,O,5,1 ", true, "COM4", 2400, 'O', 5, 1},
      {"COM5:9600,N,8,1", false, "", 0, 0, 0, 0},
      {"COM2", false, "", 0, 0, 0, 0},
      {"COM2:9600,N,8", false, "", 0, 0, 0, 0},
      {"COM2:9600,N,8,1,1", false, "", 0, 0, 0, 0},
      {"COM2:9601,N,8,1", false, "", 0, 0, 0, 0},
      {"COM2:9600,X,8,1", false, "", 0, 0, 0, 0},
      {"COM2:9600,N,9,1", false, "", 0, 0, 0, 0},
      {"COM2:9600,N,8,3", false, "", 0, 0, 0, 0},
      {"COM2:96OO,N,8,1", false, "", 0, 0, 0, 0},
      {"", false, "", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const PortSettingReading r = readPortSetting(c.text);
    EXPECT_EQ(r.ok(), c.reads) << c.text << ": " << r.fault;
    // On refusal only the fault is checked; the setting fields are not looked at.
    if (!c.reads) {
      EXPECT_NE(r.fault.find(c.text), std::string::npos) << c.text;
      continue;
    }
    EXPECT_EQ(r.setting.port, c.port);
    EXPECT_EQ(r.setting.line.baud, c.baud);
    EXPECT_EQ(r.setting.line.parity, c.parity);
    EXPECT_EQ(r.setting.line.dataBits, c.dataBits);
    EXPECT_EQ(r.setting.line.stopBits, c.stopBits);
  }
}

}  // namespace
}  // namespace transfer
