// The screens of the nine transaction kinds as data: the six weighings and the three documents
// (deposit, withdrawal, stock adjustment) — what each screen shows, requires, checks and writes.
// The screens, the saves and the forms read this table; no kind has code of its own.
#pragma once

#include <string>
#include <vector>

#include "storage/transaction_kind.h"

namespace weighing {

enum class WeightOrder { None, FirstHeavier, FirstLighter };
// What a document's amount must be: above zero (money), or anything but zero (stock).
enum class AmountRule { None, Positive, NotZero };

// What the screen of a kind shows and checks; what the kind is (its table, its code tables, its
// booking) is its storage::TransactionKind.
struct Family {
  int kind;                 // 1..9
  const char* caption;      // UTF-8 dialog caption
  const char* partyLabel;   // UTF-8 label of the merchant row (weighings)
  WeightOrder order;        // the warning of the save
  int cue;                  // sound cue on opening
  const char* otherFeeLabel;  // UTF-8 label of ADJ_M on a weighing screen without a price
  int buttonDrop;           // pixels the buttons of such a screen sit lower
  std::vector<const char*> written;  // fields written by the save, in order (STAFF last)
  const char* printQuestion;  // UTF-8, asked after a second weighing or a new document
  const char* printTitle;
  // Documents (kinds 7..9).
  const char* amountLabel;   // UTF-8
  const char* remark1;       // UTF-8 defaults of a new document
  const char* remark2;
  AmountRule amount;

  const storage::TransactionKind& descriptor() const { return *storage::transactionKind(kind); }
  bool document() const { return !descriptor().weighing; }
  bool farmer() const { return descriptor().opens("FARMER"); }  // farmer code and free name
  bool seller() const { return descriptor().posting.sellerFirst; }  // the selling merchant in FARMER
  bool product() const { return descriptor().opens("PRODUCT"); }
  bool price() const { return descriptor().priced; }  // price and amount fields, price preset from CVARPRC
};

// The family member of kind 1..9; nullptr for others.
const Family* family(int kind);
// The family member of a weighing kind 1..6; nullptr for others.
const Family* weighingFamily(int kind);

// The routine name of the screen of kind 1..9: TRKPROC1 .. TRKPROC6, MNPROC1, MNPROC2, STKPROC.
std::string screenRoutine(int kind);

// The form file of a transaction: "Ticket" + kind + state for a weighing ("1" waiting, "2"
// completed), "Ticket" + kind for a document.
std::string ticketForm(int kind, const std::string& state);

}  // namespace weighing
