// What the transfer dialogs take before a run, and how each entry is checked as the operator
// leaves its field and again on OK: the merchant code must be given (the screen then looks it up
// in the merchant table), a pull's password too (a merchant without one is served to nobody),
// both dates must name a day, a pull by the line may reach back no more than 90 days from today,
// and the modem's telephone field, 40 characters, must hold a number to dial or a host:port that
// reads. Each fault is told in the operator's words and the dialog puts the focus back on its
// field. The request the entries make is here as well.
#pragma once

#include <optional>
#include <string>

#include "transfer/frame_reader.h"
#include "transfer/link_address.h"
#include "xbase/date.h"

namespace transfer {

// Characters of the entry fields.
constexpr int kCodeCharacters = 10;
constexpr int kPasswordCharacters = 10;
// How far back from today a pull by the line may start: its first day is later than this.
constexpr int kPullDaysBack = 90;

enum class PullField { Code, Password, First, Last, Telephone };

// Which entries a dialog has.
enum class PullFormKind {
  Modem,       // code, password, dates, telephone
  Cable,       // code, password, dates
  DiskWrite,   // code, dates
  DiskRead,    // code
};

struct PullEntry {
  std::string code;
  std::string password;
  xbase::JulianDay first = xbase::kEmptyDate;
  xbase::JulianDay last = xbase::kEmptyDate;
  std::string telephone;
};

struct PullFault {
  PullField field;
  std::string message;  // code page 874
};

class PullForm {
 public:
  PullForm(PullFormKind kind, xbase::JulianDay today) : kind_(kind), today_(today) {}

  bool has(PullField field) const;
  // The fault of one field, if any.
  std::optional<PullFault> fieldFault(const PullEntry& entry, PullField field) const;
  // The first field, in the dialog's order, that is refused.
  std::optional<PullFault> fault(const PullEntry& entry) const;

  // What a pull of the entries asks: the code as typed (trimmed), every merchant's records when it
  // is the installation's all-merchants code (compared whole), the dates.
  static RequestScope scope(const PullEntry& entry, const std::string& allMerchantsCode);

 private:
  PullFormKind kind_;
  xbase::JulianDay today_;
};

}  // namespace transfer
