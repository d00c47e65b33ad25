/*
 * Keeps the installation's recalculation start in recalc.day and answers where the next closing
 * begins. read() parses the file without a lock and sorts it into missing, known or damaged.
 * lower() and closed() both go through update(), which takes an exclusive lock of byte 0 of
 * recalc.lck, reads the file again, asks its change for a new day and replaces the file whole only
 * when a day is returned. closingStart() combines that reading with the station's CLASTAC and
 * refuses when either cannot be relied on. recordClosedPeriod() wraps closed() so that the
 * operator is told when the write fails.
 */
#include "accounts/recalculation_start.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "accounts/business_day.h"
#include "common/globals.h"
#include "common/thai_text.h"
#include "platform/file.h"
#include "platform/host_path.h"
#include "xbase/codepage.h"
#include "xbase/dbf_table.h"
#include "xbase/error.h"
#include "xbase/value_text.h"

namespace accounts {

using common::thai;
using xbase::JulianDay;

namespace {

std::string withSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string folderOf(const storage::ClosingLock& lock) {
  const std::string& path = lock.path();
  // The prefix up to and including the last slash. A path without any slash gives npos + 1, which
  // wraps to 0, so the folder is empty and the files are looked for relative to the working
  // folder.
  return path.substr(0, path.find_last_of('/') + 1);
}

// read() accepts only this exact form: the dtos text of the day, one blank, the day number, then a
// line end.
std::string lineOf(JulianDay day) { return xbase::dtos(day) + " " + std::to_string(day) + "\n"; }

// Whether the folder's day records table holds any record; one that cannot be read counts as
// holding some (what it holds is not known).
bool dayRecordsIn(const std::string& folder) {
  const std::string path = platform::resolveNoCase(withSlash(folder) + "status.dbf");
  // A missing table means there are no day records, so closingStart may fall back to today's
  // business day.
  if (platform::pathState(path) == platform::PathState::Missing) return false;
  try {
    xbase::DbfTable table;
    // An open that is refused counts like a read error: the table may hold records.
    if (table.open(path, xbase::OpenMode::Shared, true) == xbase::OpenResult::Refused) return true;
    return table.recCount() > 0;
  } catch (const std::exception&) {
    return true;
  }
}

}  // namespace

RecalculationStart::RecalculationStart(std::string folder)
    : path_(withSlash(folder) + "recalc.day"), lockPath_(withSlash(folder) + "recalc.lck") {}

RecalculationStart::Reading RecalculationStart::read() const {
  Reading r;
  std::string text;
  int error = 0;
  if (!platform::readWholeFile(path_, text, error)) {
    // A missing file is not a fault: the reading stays Missing and has no day.
    if (error == ENOENT) return r;
    r.state = State::Damaged;
    r.fault = thai("อ่านแฟ้มไม่ได้");
    return r;
  }
  // Exactly the line written: the day, a blank, its day number, a line end.
  const size_t blank = text.find(' ');
  // The first blank must come after exactly eight characters. The whole text is then compared with
  // the line that day would be written as, so a disagreeing day number, extra text or a missing
  // line end all make the reading Damaged.
  const JulianDay day = blank == 8 ? xbase::julianFromDtos(text.substr(0, 8)) : xbase::kEmptyDate;
  if (day == xbase::kEmptyDate || text != lineOf(day)) {
    r.state = State::Damaged;
    r.fault = thai("ข้อความในแฟ้มไม่ถูกต้อง");
    return r;
  }
  r.state = State::Known;
  r.day = day;
  return r;
}

template <typename Change>
void RecalculationStart::update(Change&& change) const {
  platform::File lock;
  if (!lock.openOrCreate(lockPath_)) throw platform::IoError(lock.errorCode(), "open", lockPath_);
  // Held for a read and a small write only.
  while (!lock.tryLockRange(0, 1, platform::File::LockKind::Exclusive))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The file is read again under the lock, so the change sees any day another station wrote after
  // the caller's own read.
  const JulianDay day = change(read());
  if (day != xbase::kEmptyDate) write(day);
  lock.unlockRange(0, 1);
}

void RecalculationStart::write(JulianDay day) const {
  int error = 0;
  if (!platform::writeFileAtomically(path_, lineOf(day), error)) throw platform::IoError(error, "write", path_);
}

void RecalculationStart::lower(JulianDay day) const {
  if (day == xbase::kEmptyDate) return;
  // The start only moves forward in a closing, which keeps bookings out: a later day read here
  // without the lock stays later.
  if (const Reading r = read(); r.state == State::Known && r.day <= day) return;
  update([&](const Reading& r) {
    if (r.state == State::Damaged)
      xbase::throwFileError(xbase::kErrCorruption, 0, path_, "UPSTATUS", xbase::cp874ToUtf8(r.fault));
    // Under the lock, a Missing file or a later day takes this day, and an equal or earlier day is
    // left as it is (an empty return writes nothing). For example, with 100 recorded, a booking
    // into 95 writes 95 and a booking into 102 writes nothing.
    return r.state == State::Missing || day < r.day ? day : xbase::kEmptyDate;
  });
}

void RecalculationStart::closed(JulianDay first, JulianDay last) const {
  // A known day before first stays, because a booking lowered it during the run. A Missing or
  // Damaged file, or a day at or after first, becomes last. For a period 100..110, a recorded 98
  // stays, while 100 or 105 becomes 110.
  update([&](const Reading& r) { return r.state == State::Known && r.day < first ? xbase::kEmptyDate : last; });
}

RecalculationStart recalculationStartBeside(const storage::ClosingLock& lock) { return RecalculationStart(folderOf(lock)); }

bool recordClosedPeriod(const storage::ClosingLock& lock, common::OperatorInterface& ui, JulianDay first, JulianDay last) {
  const RecalculationStart shared = recalculationStartBeside(lock);
  try {
    shared.closed(first, last);
    return true;
  } catch (const std::exception&) {
    ui.message(thai("บันทึกวันที่เริ่มคำนวณครั้งต่อไปลงแฟ้ม ") + shared.path() + thai(" ไม่ได้"),
               thai("  ส่วนทำการคำนวณข้อมูล"));
    return false;
  }
}

ClosingStart closingStart(xbase::Runtime& rt, const std::string& folder) {
  ClosingStart s;
  const RecalculationStart shared(folder);
  const RecalculationStart::Reading r = shared.read();
  // A damaged file gives only the fault and an empty day, so the caller cannot start from it.
  if (r.state == RecalculationStart::State::Damaged) {
    s.fault = thai("แฟ้ม ") + shared.path() + thai(" เสียหาย (") + r.fault + thai(") จึงไม่ทราบวันที่เริ่มคำนวณ");
    return s;
  }
  JulianDay active = common::globalDate(rt, "CLASTAC");
  if (active == xbase::kEmptyDate) {
    if (dayRecordsIn(folder)) {
      s.fault = thai("แฟ้ม ") + common::globalText(rt, "VARFILE") +
                thai(" ไม่มีวันที่เริ่มคำนวณ [Date] Active ที่อ่านได้ แต่มียอดรายวันแล้ว จึงไม่ทราบวันที่เริ่มคำนวณ");
      return s;
    }
    active = todaysBusinessDay(rt);  // nothing booked yet
  }
  // The earlier of the two days. An installation start of 95 with CLASTAC 100 gives 95. With no
  // file, CLASTAC or today's business day is used as it is.
  s.day = r.state == RecalculationStart::State::Known ? std::min(r.day, active) : active;
  return s;
}

ClosingStart closingStart(xbase::Runtime& rt, const storage::ClosingLock& lock) { return closingStart(rt, folderOf(lock)); }

}  // namespace accounts
