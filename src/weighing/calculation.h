// The weighing screens' calculation, without a window: WEIGHCALC (net weight, quantity, amount
// and total from the screen variables), PROCSAY (the "Variable" default expressions of the
// configuration applied in field order), SHOWSTAT (the merchant's booked balance of the business
// day) and CRCHECK (the credit limit). The screen variables are memory variables of their fixed
// names (CWIN, CWOUT, CADJ_W, CPRICE, CMOVE, CSCALE, CADJ_M, CSTEP, CCOMPANY ...); the weighing
// table is the work area "WDATA", the day records "STATUS", the merchants "COMPANY".
#pragma once

#include <functional>
#include <map>
#include <string>

#include "common/operator_interface.h"
#include "xbase/runtime.h"

namespace weighing {

// CNET, CQTY, CAMOUNT and CTOTAL for the kind (1..6); the net weight only in a second weighing
// (CSTEP 2) or on a completed ticket (STAT "2"). WDATA is current afterwards.
void WEIGHCALC(xbase::Runtime& rt, int kind);

// The default expressions of kind n from the configuration's "Variable" section, by key
// ("Var11", "Remark12", "Price1", "Move1", "Scale1", "Adj_W1", "Adj_M1" ...); empty ones absent.
using DefaultExpressions = std::map<std::string, std::string>;

// Applies the defaults after field number `field` was validated (0 merchant ... 11 other
// deductions), recomputing before and after; redisplay is told of each variable it set, by name.
// SHOWSTAT runs for field 0. An expression that fails, or that gives a result of another type
// than the field holds (a text for a fee, a number for a remark; the CVARn take any), is reported
// to the error handler and leaves the field as it was. Always true.
bool PROCSAY(xbase::Runtime& rt, common::OperatorInterface& ui, int kind, int field,
             const DefaultExpressions& defaults, const std::function<void(const std::string&)>& redisplay = {});

struct Balance {
  bool found = false;
  std::string line;     // CSAYSTAT, code page 874
  std::string tooltip;  // the start button's tooltip lines (empty when not found)
};
// CMONEY, CSTOCK, CAVER, CAVER2 and CSAYSTAT of the merchant in CCOMPANY on the current business
// day (CUTDAY of the clock's date and time).
Balance SHOWSTAT(xbase::Runtime& rt);

// The credit test before a second weighing (CSTEP 2) or the correction of a waiting ticket is
// saved: false (after the message) when CMONEY - CAMOUNT goes below -CREDIT of a merchant whose
// LOCK is "Y" (in whole satang: -200.00 is within a credit of 200). The merchant is the one in
// CCOMPANY, looked up in "COMPANY" (by its index on CODE).
bool CRCHECK(xbase::Runtime& rt, common::OperatorInterface& ui, bool correctingCompleted);

}  // namespace weighing
