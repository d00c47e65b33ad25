/*
 * Works out business days from a date, a clock time and the station's cut-off CCUTTM, and the
 * yyyymmdd+hh:mm keys that bound one business day. The capitalised routines read CCUTTM afresh on
 * each call and pass it to the plain functions, and registerBusinessDayFunctions makes four of
 * them callable from stored expressions. The lock-date checks read CLOCKAC the same way, and tell
 * the operator when they refuse.
 */
#include "accounts/business_day.h"

#include <cstdio>

#include "common/globals.h"
#include "common/thai_text.h"
#include "xbase/function_args.h"
#include "xbase/value_text.h"

namespace accounts {

namespace {
// Both forms mean the business day is the calendar day, so businessDay never moves a date and the
// keys run from 00:00 to 24:00.
bool noCutOff(const std::string& cutOff) { return cutOff.empty() || cutOff == "24:00"; }
}  // namespace

std::string cutOffTime(xbase::Runtime& rt) { return common::globalText(rt, "CCUTTM", "24:00"); }

xbase::JulianDay businessDay(xbase::JulianDay date, const std::string& time, const std::string& cutOff) {
  // An empty date comes back unchanged. With cut-off 18:00, a time of 18:30 on day D gives D+1,
  // while 18:00 stays on D.
  if (date == xbase::kEmptyDate) return date;
  // Compared as stored expressions compare texts: over the cut-off's length, so 18:00:30 is
  // still 18:00.
  if (!noCutOff(cutOff) && xbase::compareText(time, cutOff, false) > 0) return date + 1;
  return date;
}

std::string startKey(xbase::JulianDay day, const std::string& cutOff) {
  if (noCutOff(cutOff)) return xbase::dtos(day) + "00:00";
  int h = 0, m = 0;
  // A cut-off that does not parse leaves h and m at 0, so the start becomes 00:01.
  std::sscanf(cutOff.c_str(), "%d:%d", &h, &m);
  // The day starts one minute after the day before's cut-off. Cut-off 18:00 gives 18*60+0+1 = 1081
  // minutes, printed 18:01, so day D runs from key dtos(D-1)+"18:01" to dtos(D)+"18:00". The
  // modulo by 1500 turns 24:59 into 00:00.
  int minutes = (h * 60 + m + 1) % (25 * 60);
  if (minutes < 0) minutes = 0;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
  return xbase::dtos(day - 1) + buf;
}

std::string stopKey(xbase::JulianDay day, const std::string& cutOff) {
  // The stop key includes the cut-off minute itself, matching businessDay, where a time equal to
  // the cut-off stays on its date.
  return xbase::dtos(day) + (noCutOff(cutOff) ? std::string("24:00") : cutOff);
}

xbase::JulianDay CUTDAY(xbase::Runtime& rt, xbase::JulianDay date, const std::string& time) {
  return businessDay(date, time, cutOffTime(rt));
}
std::string STARTDAY(xbase::Runtime& rt, xbase::JulianDay day) { return startKey(day, cutOffTime(rt)); }
std::string STOPDAY(xbase::Runtime& rt, xbase::JulianDay day) { return stopKey(day, cutOffTime(rt)); }

bool DAYLOCK(xbase::Runtime& rt, common::OperatorInterface& ui, xbase::JulianDay date) {
  // True means the date may be used: the opposite sense of lockedRefusal.
  if (beforeLockDate(rt, date)) {
    ui.message(common::thai("ห้ามใช้วันที่ก่อนหน้าวันที่ Lock ข้อมูล"), common::thai("  การควบคุมข้อมูลย้อนหลัง"));
    return false;
  }
  return true;
}

xbase::JulianDay calendarToday(xbase::Runtime& rt) {
  const platform::LocalTime now = rt.clock().now();
  return xbase::julianFromYmd(now.year, now.month, now.day);
}

std::string clockTime(xbase::Runtime& rt) {
  const platform::LocalTime now = rt.clock().now();
  char hhmm[8];
  // The eight-byte buffer holds HH:MM and its terminator when the hour and minute have two digits
  // each.
  std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", now.hour, now.minute);
  return hhmm;
}

// Once the clock passes the cut-off, today's business day is tomorrow's date.
xbase::JulianDay todaysBusinessDay(xbase::Runtime& rt) { return CUTDAY(rt, calendarToday(rt), clockTime(rt)); }

bool beforeLockDate(xbase::Runtime& rt, xbase::JulianDay date) {
  const xbase::JulianDay lock = common::globalDate(rt, "CLOCKAC");
  // The check is strictly before, so a date equal to the lock date is still allowed.
  return lock != xbase::kEmptyDate && date != xbase::kEmptyDate && date < lock;
}

std::string lockedText(xbase::Runtime& rt) {
  return common::thai("ห้ามแก้ไขข้อมูลก่อนหน้า ") + xbase::dateToText(common::globalDate(rt, "CLOCKAC"));
}

bool lockedRefusal(xbase::Runtime& rt, common::OperatorInterface& ui, xbase::JulianDay date) {
  // True here means refused, the reverse of DAYLOCK's result.
  if (!beforeLockDate(rt, date)) return false;
  ui.message(lockedText(rt), common::thai("  ส่วนควบคุมการคำนวณ"));
  return true;
}

void registerBusinessDayFunctions(xbase::Runtime& rt, common::OperatorInterface& ui) {
  using xbase::FunctionArgs;
  using xbase::Value;
  xbase::defineFunction(rt, "CUTDAY", [](FunctionArgs& a) {
    return Value::date(CUTDAY(a.rt(), a.date(0), a.text(1)));
  });
  xbase::defineFunction(rt, "STARTDAY", [](FunctionArgs& a) { return Value::text(STARTDAY(a.rt(), a.date(0))); });
  xbase::defineFunction(rt, "STOPDAY", [](FunctionArgs& a) { return Value::text(STOPDAY(a.rt(), a.date(0))); });
  // Only DAYLOCK keeps the operator interface, by reference, so ui has to outlive every call of
  // the registered function.
  xbase::defineFunction(rt, "DAYLOCK", [&ui](FunctionArgs& a) { return Value::logical(DAYLOCK(a.rt(), ui, a.date(0))); });
}

}  // namespace accounts
