// The closing lock: the file closing.lck in the transaction folder keeps bookings out while a
// period closing runs, and records the run. Two byte ranges are locked like record locks: C,
// held exclusively by a closing for its whole run (a second closing waits), and B, held
// exclusively by a closing once it starts changing day records, and shared by each booking
// around its writes only. The locks, not the file's text, say that a closing runs: a run that
// crashed blocks nobody. The text names the last run (state, period, user, host, start), so a
// station that meets the lock can say who closes what, and a closing that finds a run recorded
// as "running" knows that it was interrupted. Below that line, one line a setting: the terms the
// run closed with ("term Calc/Rate1 0.1"); records of older runs have none.
// A record backup holds C and B as a closing does, for its whole run, and names itself in a line
// of its own ("backup USER HOST START"), leaving the closing's record as it is: bookings and
// closings that wait are told whose backup runs. A closing's record drops that line (a closing
// holds C, so no backup runs then).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/operator_interface.h"
#include "platform/file.h"
#include "xbase/date.h"

namespace storage {

// The settings a closing's results depend on, by configuration section and key ("Calc/Rate1"),
// each with its value as text.
using ClosingTerms = std::vector<std::pair<std::string, std::string>>;

struct ClosingRecord {
  std::string state;  // "running" or "completed"
  xbase::JulianDay first = xbase::kEmptyDate, last = xbase::kEmptyDate;
  std::string user, host, start;
  uint32_t statusRecords = 0;  // day records when the run started: later ones are its appends
  ClosingTerms terms;          // none in a record of an older run
};

// A record backup holding the lock.
struct BackupHolder {
  std::string user, host, start;
};

// Waits while a lock is held elsewhere: called with who holds it (the recorded run, as text)
// about every 100 ms; false gives up.
using ClosingWait = std::function<bool(const std::string& holder)>;

class ClosingLock {
 public:
  // folder: the host path of the transaction folder (CDRV2).
  explicit ClosingLock(std::string folder);
  ~ClosingLock();
  ClosingLock(const ClosingLock&) = delete;
  ClosingLock& operator=(const ClosingLock&) = delete;

  // The closing's side: the run lock (C), then the bookings lock (B). False when the wait gave
  // up or the file cannot be had.
  bool acquireRun(const ClosingWait& wait);
  bool acquireBookings(const ClosingWait& wait);
  void releaseAll();

  // A booking's side: waits while a closing runs (C held) and then holds B shared, until
  // releaseBooking. False when the wait gave up or the file cannot be had (unavailable(); nothing
  // held then): a booking without the lock could meet a closing of another station.
  bool holdBooking(const ClosingWait& wait);
  bool unavailable() const { return unavailable_; }
  void releaseBooking();
  bool bookingHeld() const { return bookingHeld_; }

  // The recorded run; nothing when the file holds none. A text that is not a record as write()
  // makes it (a damaged file) gives nothing too, and with fault given says what is wrong there
  // (code page 874); fault is left empty when the file simply holds no record.
  std::optional<ClosingRecord> read(std::string* fault = nullptr);
  // Writes the record and syncs it.
  bool write(const ClosingRecord& record);
  // "ADMIN@host closes 01/03/2024-10/03/2024 (started ...)".
  static std::string describe(const ClosingRecord& record);

  // The backup the file names as holding the lock; nothing when none is named.
  std::optional<BackupHolder> readBackup();
  // Names the backup (or with nothing, none) in the file and syncs it; the closing's record stays.
  bool writeBackup(const std::optional<BackupHolder>& holder);
  // "ADMIN@host backup (started ...)".
  static std::string describe(const BackupHolder& holder);
  // Who holds the lock as the file tells it: the backup named, else the recorded closing; empty
  // when the file names neither.
  std::string holder();

  const std::string& path() const { return path_; }

 private:
  bool openFile();
  bool readText(std::string& text, std::string& fault);
  bool writeText(const std::string& text);
  bool waitFor(uint64_t offset, platform::File::LockKind kind, const ClosingWait& wait);

  std::string path_;
  platform::File file_;
  bool runHeld_ = false, bookingsHeld_ = false, bookingHeld_ = false, unavailable_ = false;
};

// A booking's hold of the closing lock for the length of a scope (nothing when lock is null; an
// enclosing hold stays the one that releases).
// Holds the bookings lock for a booking's writes; a lock file that cannot be had is told to the
// operator, naming the file, and nothing is booked.
// "closing.lck cannot be opened: nothing is saved" to the operator.
void tellUnavailable(common::OperatorInterface& ui, const std::string& path);

class BookingHold {
 public:
  BookingHold(ClosingLock* lock, const ClosingWait& wait, common::OperatorInterface& ui)
      : lock_(lock && !lock->bookingHeld() ? lock : nullptr) {
    held_ = !lock_ || lock_->holdBooking(wait);
    if (!held_ && lock_->unavailable()) tellUnavailable(ui, lock_->path());
  }
  ~BookingHold() {
    if (lock_ && held_) lock_->releaseBooking();
  }
  BookingHold(const BookingHold&) = delete;
  BookingHold& operator=(const BookingHold&) = delete;
  bool held() const { return held_; }

 private:
  ClosingLock* lock_;
  bool held_ = false;
};

}  // namespace storage
