// The nine transaction kinds as data: the six weighings (a ticket weighed in and out) and the
// three documents (deposit, withdrawal, stock adjustment). For each kind: its table and the alias
// the screens open it under, the code tables it opens, how booking it changes the merchants' day
// records, its running-number record, its permission position, its form and the routine name of
// its screen. Every module that treats kinds differently asks this table; none tests a kind
// number of its own. The index files and keys are the catalogue's entry of the table.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "storage/catalogue.h"

namespace storage {

// Which of the ticket's fees a weighing books to its merchant (M_MOV, M_SCL, M_OTH).
enum class Charges { None, All, ScaleOnly };

// What booking a transaction adds to the day records, with sign s (+1 booked, -1 taken out).
// A party gets, in this order: amountSign × amount × s to amountField (a weighing's priced amount,
// or a document's AMOUNT), the charges × s, quantitySign × quantity × s to quantityField; the
// merchant's record last gets + s to countField. With sellerFirst the seller (FARMER) is booked
// before the merchant with the opposite signs and the charges, and the merchant gets no charges.
struct PostingRule {
  const char* amountField;    // nullptr: none
  int amountSign;
  const char* quantityField;  // nullptr: none
  int quantitySign;
  Charges charges;
  bool sellerFirst;
  bool signedNet;  // the net weight keeps its sign (WIN − WOUT), not |WIN − WOUT|
  const char* countField;
};

struct TransactionKind {
  int number;                // 1..9: also UPSTATUS's kind and the audit key's digit
  const char* table;         // catalogue name
  const char* title;         // the table's name in the screens' messages
  const char* alias;         // the screens' work area
  bool weighing;             // two weights on a ticket (STAT "1" waiting, "2" completed); else a document
  bool goods;                // a produce weighing: product, weight deduction, quantity from the net weight
  bool priced;               // quantity × PRICE / 1000 is the weighing's amount
  const char* dateField;     // the booked moment: the weigh-out of a weighing, a document's DATE
  const char* timeField;
  std::vector<const char*> codeTables;  // opened from CDRV1, in this order
  PostingRule posting;
  int counterRecord;         // record of CONSEC holding the next number
  int permission;            // position in the employee's permission string
  const char* form;          // ticket form file, without the state digit of a weighing
  const char* routine;       // the screen's routine, the main menu's action

  // The catalogue's entry of the table: its fields and its index files with their keys.
  const TableDef& tableDef() const;
  // Whether the kind opens the code table (FARMER, COMPANY, PRODUCT, EMPLOYEE).
  bool opens(const char* codeTable) const;
};

// Every kind, 1..9 in order.
const std::array<TransactionKind, 9>& transactionKinds();
// The kind of that number, or nullptr for others.
const TransactionKind* transactionKind(int number);

// The table of kind 1..9; empty for others.
std::string transactionTable(int number);

}  // namespace storage
