// The business day: a yard that works into the evening closes its day at the cut-off time
// CCUTTM ("24:00": the calendar day). Ranges of business days are scanned by date-and-time
// keys, yyyymmdd followed by hh:mm.
#pragma once

#include <string>

#include "common/operator_interface.h"
#include "xbase/runtime.h"

namespace accounts {

// The business day of a moment; cutOff "24:00" (or empty) means none.
xbase::JulianDay businessDay(xbase::JulianDay date, const std::string& time, const std::string& cutOff);
// The first and the last date-and-time key of a business day.
std::string startKey(xbase::JulianDay day, const std::string& cutOff);
std::string stopKey(xbase::JulianDay day, const std::string& cutOff);

// The cut-off CCUTTM of this station; "24:00" when it has none.
std::string cutOffTime(xbase::Runtime& rt);

// The same with CCUTTM, for the routines of the screens and stored expressions.
xbase::JulianDay CUTDAY(xbase::Runtime& rt, xbase::JulianDay date, const std::string& time);
std::string STARTDAY(xbase::Runtime& rt, xbase::JulianDay day);
std::string STOPDAY(xbase::Runtime& rt, xbase::JulianDay day);

// Refuses (with the operator told) a date before the lock date CLOCKAC (beforeLockDate).
bool DAYLOCK(xbase::Runtime& rt, common::OperatorInterface& ui, xbase::JulianDay date);

// The clock's calendar date, its time as "HH:MM", and today's business day (CUTDAY of both).
xbase::JulianDay calendarToday(xbase::Runtime& rt);
std::string clockTime(xbase::Runtime& rt);
xbase::JulianDay todaysBusinessDay(xbase::Runtime& rt);

// Whether something stored with this date lies before the lock date CLOCKAC (an empty date, or
// no lock date, never does), and the refusal that says so: "ห้ามแก้ไขข้อมูลก่อนหน้า " and the
// lock date (code page 874). lockedRefusal tells the operator (title "  ส่วนควบคุมการคำนวณ")
// and returns true when the date is locked.
bool beforeLockDate(xbase::Runtime& rt, xbase::JulianDay date);
std::string lockedText(xbase::Runtime& rt);
bool lockedRefusal(xbase::Runtime& rt, common::OperatorInterface& ui, xbase::JulianDay date);

// Registers CUTDAY, STARTDAY, STOPDAY and DAYLOCK for stored expressions.
void registerBusinessDayFunctions(xbase::Runtime& rt, common::OperatorInterface& ui);

}  // namespace accounts
