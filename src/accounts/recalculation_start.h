// The recalculation start: the first business day that the next period closing must recalculate,
// kept for the whole installation in the transaction folder beside closing.lck, so that a
// closing on any station covers what any station booked.
//
// The file recalc.day holds one line, "YYYYMMDD NNNNNNN": the day and its day number (days since
// the start of the Julian period). The two must agree; a file that holds anything else is
// damaged and is never believed. It is replaced whole (a temporary name of its own, synced,
// renamed), under an exclusive lock of byte 0 of recalc.lck, so a reader sees the old day or the
// new one and two writers never lose each other's change. No file: nothing is known yet, the
// stations' own "Date"/"Active" say where closings start.
//
// Invariant: every day before the start holds its final totals and openings. A booking (with
// either sign) into a day before the start lowers the start to that day; a completed closing of
// first..last moves it to last unless it was lowered before first meanwhile.
#pragma once

#include <string>

#include "storage/closing_lock.h"
#include "common/operator_interface.h"
#include "xbase/date.h"
#include "xbase/runtime.h"

namespace accounts {

class RecalculationStart {
 public:
  enum class State { Missing, Known, Damaged };
  struct Reading {
    State state = State::Missing;
    xbase::JulianDay day = xbase::kEmptyDate;  // Known only
    std::string fault;                         // Damaged only: what is wrong (UTF-8, for messages)
  };

  // folder: the host path of the transaction folder (CDRV2).
  explicit RecalculationStart(std::string folder);

  // Reads without the lock (the file is only ever replaced whole).
  Reading read() const;
  // A booking into `day`: the start becomes `day` when the file is missing or holds a later day.
  // Throws platform::IoError when the file cannot be written, xbase::Error (corruption, naming
  // the file) when it is damaged: the caller passes both to the error handler.
  void lower(xbase::JulianDay day) const;
  // A completed closing of first..last: the start becomes `last`, unless a day before `first` is
  // recorded (a booking lowered it while the period was decided). A damaged file is replaced: the
  // operator chose the period knowing it. Throws as lower().
  void closed(xbase::JulianDay first, xbase::JulianDay last) const;

  const std::string& path() const { return path_; }

 private:
  // Runs change(reading) under the lock of recalc.lck; writes the day it returns unless empty.
  template <typename Change>
  void update(Change&& change) const;
  void write(xbase::JulianDay day) const;

  std::string path_, lockPath_;
};

// The start kept beside a closing lock (in its folder).
RecalculationStart recalculationStartBeside(const storage::ClosingLock& lock);

// A completed closing of first..last moves the start beside the lock (closed()); false when it
// cannot, the operator told, naming the file.
bool recordClosedPeriod(const storage::ClosingLock& lock, common::OperatorInterface& ui, xbase::JulianDay first,
                        xbase::JulianDay last);

// Where the next closing starts: the earlier of the installation's start and this station's
// CLASTAC. Refused (fault, code page 874, naming the file; day empty) when the installation's
// file is damaged, or when CLASTAC is missing or not a date while the transaction folder holds
// day records (the days closed are not known then). Without day records and CLASTAC, today's
// business day. folder: the host path of the transaction folder.
struct ClosingStart {
  xbase::JulianDay day = xbase::kEmptyDate;
  std::string fault;
};
ClosingStart closingStart(xbase::Runtime& rt, const std::string& folder);
// The same for the folder of a closing lock.
ClosingStart closingStart(xbase::Runtime& rt, const storage::ClosingLock& lock);

}  // namespace accounts
