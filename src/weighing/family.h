// The six weighing kinds as data: what each screen shows, requires, checks and writes. The
// screens, the save and the ticket forms read this table; no kind has code of its own.
#pragma once

#include <string>
#include <vector>

namespace weighing {

enum class WeightOrder { None, FirstHeavier, FirstLighter };

struct Family {
  int kind;                 // 1..6: also the counter record, the permission digit, UPSTATUS's kind
  const char* caption;      // UTF-8 dialog caption
  const char* partyLabel;   // UTF-8 label of the merchant row
  bool farmer;              // kind 1: farmer code and free name
  bool seller;              // kind 3: the selling merchant in FARMER
  bool product;
  bool price;               // price and amount fields, price preset from CVARPRC
  WeightOrder order;        // the warning of the save
  bool creditTest;
  int cue;                  // sound cue on opening
  std::vector<const char*> written;  // fields written by the save, in order (STAFF last)
};

// The family member of kind 1..6; nullptr for others.
const Family* family(int kind);

// "Ticket" + kind + state: the form file of a ticket.
std::string ticketForm(int kind, const std::string& state);

}  // namespace weighing
