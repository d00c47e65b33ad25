// Records of each frame kind with a value in every field, for the frame tests.
#pragma once

#include "common/thai_text.h"
#include "transfer/frame_record.h"
#include "xbase/date.h"

namespace transfer::test {

inline xbase::JulianDay day(int d, int m = 1, int y = 2024) { return xbase::julianFromYmd(y, m, d); }
inline xbase::Value text(const char* s) { return xbase::Value::text(s); }
inline xbase::Value number(double v) { return xbase::Value::number(v); }

// The record with one field changed.
inline FrameRecord changed(FrameRecord r, const char* field, xbase::Value value) {
  r.set(field, std::move(value));
  return r;
}

// A weighing of the kind (1..6) of merchant "A001" weighed in on 15/01/2024.
inline FrameRecord sampleWeighing(int kind = 3) {
  FrameRecord r = blankRecord(kind);
  r.set("STAT", text("2"));
  r.set("TRUCK", text("80-1234"));
  r.set("TICKET", text("000123"));
  r.set("COMPANY", text("A001"));
  r.set("FARMER", text("F77"));
  r.set("FMNAME", xbase::Value::text(common::thai("นายสมชาย ใจดี")));
  r.set("DAYIN", xbase::Value::date(day(15)));
  r.set("DAYOUT", xbase::Value::date(day(16)));
  r.set("TMIN", text("08:05"));
  r.set("TMOUT", text("17:30"));
  r.set("WIN", number(25340));
  r.set("WOUT", number(9120));
  r.set("PRICE", number(4250.5));
  r.set("REMARK1", text("R1"));
  r.set("REMARK2", text("R2"));
  r.set("REMARK3", text("R3"));
  r.set("ADJ_W", number(-120));
  r.set("ADJ_M", number(35.25));
  r.set("MOVE", number(150));
  r.set("SCALE", number(20));
  r.set("STAFF", text("OPER01"));
  return r;
}

// A document of the kind (7..9) of merchant "A001" dated 15/01/2024.
inline FrameRecord sampleDocument(int kind = 7, double amount = 1500.75) {
  FrameRecord r = blankRecord(kind);
  r.set("TICKET", text("000045"));
  r.set("COMPANY", text("A001"));
  r.set("DATE", xbase::Value::date(day(15)));
  r.set("TIME", text("10:15"));
  r.set("REMARK1", text("DEPOSIT"));
  r.set("REMARK2", text("CASH"));
  r.set("AMOUNT", number(amount));
  r.set("STAFF", text("OPER01"));
  return r;
}

// The day record of merchant "A001" for 15/01/2024.
inline FrameRecord sampleDayRecord() {
  FrameRecord r = blankRecord(10);
  r.set("CODE", text("A001"));
  r.set("DATE", xbase::Value::date(day(15)));
  const char* money[] = {"M_BEG", "M_IN", "M_OUT", "M_BUY", "M_MOV", "M_SCL", "M_OTH", "M_SER", "M_INT"};
  for (int i = 0; i < 9; ++i) r.set(money[i], number(-1000.5 + 111.11 * i));
  const char* product[] = {"P_BEG", "P_IN", "P_MOV", "P_INC", "P_OUT", "P_ADJ"};
  for (int i = 0; i < 6; ++i) r.set(product[i], number(1000 * (i + 1)));
  const char* count[] = {"Q_W1", "Q_W2", "Q_W3", "Q_W4", "Q_W5", "Q_W6", "Q_R1", "Q_R2", "Q_SK"};
  for (int i = 0; i < 9; ++i) r.set(count[i], number(i + 1));
  r.set("TIME", text("18:00"));
  return r;
}

}  // namespace transfer::test
