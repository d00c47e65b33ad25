// The nine transaction kinds as data: the six weighings and the three documents (deposit,
// withdrawal, stock adjustment) — what each screen shows, requires, checks and writes. The
// screens, the saves and the forms read this table; no kind has code of its own.
#pragma once

#include <string>
#include <vector>

namespace weighing {

enum class WeightOrder { None, FirstHeavier, FirstLighter };
// What a document's amount must be: above zero (money), or anything but zero (stock).
enum class AmountRule { None, Positive, NotZero };

struct Family {
  int kind;                 // 1..9: also the counter record, the permission digit, UPSTATUS's kind
  const char* table;        // the transaction table, opened as WDATA
  const char* caption;      // UTF-8 dialog caption
  const char* partyLabel;   // UTF-8 label of the merchant row (weighings)
  bool farmer;              // kind 1: farmer code and free name
  bool seller;              // kind 3: the selling merchant in FARMER
  bool product;
  bool price;               // price and amount fields, price preset from CVARPRC
  WeightOrder order;        // the warning of the save
  bool creditTest;
  int cue;                  // sound cue on opening
  std::vector<const char*> written;  // fields written by the save, in order (STAFF last)
  const char* printQuestion;  // UTF-8, asked after a second weighing or a new document
  const char* printTitle;
  // Documents (kinds 7..9).
  bool document;
  const char* amountLabel;   // UTF-8
  const char* remark1;       // UTF-8 defaults of a new document
  const char* remark2;
  AmountRule amount;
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
