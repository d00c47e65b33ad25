/*
 * Coordinates closings and bookings between stations through one-byte locks on closing.lck, and
 * keeps the last run's record as one text line at the file's start. A closing takes the run byte
 * and then the bookings byte, both exclusively. A booking waits for the run byte in shared mode,
 * lets it go, and then holds the bookings byte shared. So bookings wait while a closing runs, and
 * a closing waits for bookings already held.
 */
#include "accounts/closing_lock.h"

#include "common/thai_text.h"

#include <chrono>
#include <sstream>
#include <thread>

#include "platform/host_path.h"
#include "xbase/value_text.h"

namespace accounts {

namespace {

// Far past any text the file holds.
constexpr uint64_t kRunRange = 1u << 20;
// The bookings lock is the byte right after the run byte.
constexpr uint64_t kBookingsRange = kRunRange + 1;

}  // namespace

ClosingLock::ClosingLock(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  path_ = folder + "closing.lck";
}

ClosingLock::~ClosingLock() {
  releaseBooking();
  releaseAll();
}

bool ClosingLock::openFile() {
  if (file_.isOpen()) return true;
  if (file_.open(path_, platform::File::Access::ReadWrite)) return true;
  // A file that exists but will not open is a failure; a new file is created only when none
  // exists.
  if (platform::isFile(path_)) return false;
  return file_.create(path_);
}

bool ClosingLock::waitFor(uint64_t offset, platform::File::LockKind kind, const ClosingWait& wait) {
  // Retries every 100 ms. Between tries the callback gets the holder's description, or an empty
  // text when no record reads. A missing callback, or a false answer, gives up after the first
  // failed try.
  while (!file_.tryLockRange(offset, 1, kind)) {
    const std::optional<ClosingRecord> r = read();
    if (!wait || !wait(r ? describe(*r) : std::string())) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

bool ClosingLock::acquireRun(const ClosingWait& wait) {
  if (runHeld_) return true;
  if (!openFile()) return false;
  runHeld_ = waitFor(kRunRange, platform::File::LockKind::Exclusive, wait);
  return runHeld_;
}

bool ClosingLock::acquireBookings(const ClosingWait& wait) {
  if (bookingsHeld_) return true;
  if (!runHeld_) return false;
  bookingsHeld_ = waitFor(kBookingsRange, platform::File::LockKind::Exclusive, wait);
  return bookingsHeld_;
}

void ClosingLock::releaseAll() {
  if (!file_.isOpen()) return;
  if (bookingsHeld_) file_.unlockRange(kBookingsRange, 1);
  if (runHeld_) file_.unlockRange(kRunRange, 1);
  bookingsHeld_ = runHeld_ = false;
}

bool ClosingLock::holdBooking(const ClosingWait& wait) {
  if (bookingHeld_) return true;
  // Without the file a booking would not keep a closing of another station out: none is made.
  unavailable_ = !openFile();
  if (unavailable_) return false;
  while (true) {
    // A closing under way (C held) keeps every booking out, even before it takes B.
    if (!waitFor(kRunRange, platform::File::LockKind::Shared, wait)) return false;
    file_.unlockRange(kRunRange, 1);
    // If a closing took the bookings byte in the gap after the run byte was let go, this shared
    // lock fails and the loop waits on the run byte again.
    if (file_.tryLockRange(kBookingsRange, 1, platform::File::LockKind::Shared)) break;
  }
  bookingHeld_ = true;
  return true;
}

void ClosingLock::releaseBooking() {
  if (bookingHeld_ && file_.isOpen()) file_.unlockRange(kBookingsRange, 1);
  bookingHeld_ = false;
}

std::optional<ClosingRecord> ClosingLock::read() {
  if (!openFile()) return std::nullopt;
  char buffer[512] = {0};
  const size_t n = file_.readAt(0, buffer, sizeof buffer - 1);
  std::istringstream in(std::string(buffer, n));
  ClosingRecord r;
  std::string first, last;
  if (!(in >> r.state >> first >> last >> r.statusRecords >> r.user >> r.host)) return std::nullopt;
  // The start is the rest of the line, so it may contain spaces. write puts "-" for an empty user
  // or host to keep six leading fields, and read returns that "-", not an empty text.
  std::getline(in >> std::ws, r.start);
  r.first = xbase::julianFromDtos(first);
  r.last = xbase::julianFromDtos(last);
  if (r.first == xbase::kEmptyDate || r.last == xbase::kEmptyDate) return std::nullopt;
  return r;
}

bool ClosingLock::write(const ClosingRecord& r) {
  if (!openFile()) return false;
  const std::string text = r.state + " " + xbase::dtos(r.first) + " " + xbase::dtos(r.last) + " " +
                           std::to_string(r.statusRecords) + " " +
                           (r.user.empty() ? "-" : r.user) + " " + (r.host.empty() ? "-" : r.host) + " " + r.start +
                           "\n";
  try {
    file_.writeAt(0, text.data(), text.size());
    // Truncating after the write drops the tail of a longer earlier record.
    file_.truncate(text.size());
    file_.sync();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::string ClosingLock::describe(const ClosingRecord& r) {
  return r.user + "@" + r.host + " " + xbase::dateToText(r.first) + "-" + xbase::dateToText(r.last) + " (" + r.start +
         ")";
}

void tellUnavailable(common::OperatorInterface& ui, const std::string& path) {
  ui.message(common::thai("เปิดแฟ้มควบคุมการคำนวณ ") + path + common::thai(" ไม่ได้ จึงยังบันทึกข้อมูลไม่ได้"),
             common::thai("  ส่วนการเปิดแฟ้ม"));
}

}  // namespace accounts
