/*
 * Declares the screen's private memory variables in a new frame and binds typed references to the
 * slots the workflow uses. Members are initialised in declaration order: frame_ pushes the frame
 * first, then vars_ is bound through declared, which creates every name in that frame. Each
 * reference member then re-declares its name in the same frame, which only looks up the existing
 * slot. The variables stay visible by name to expressions and forms for as long as this object
 * lives.
 */
#include "weighing/screen_variables.h"

namespace weighing {

namespace {

// Every name here starts as empty text; the figures and counters are overwritten just after.
const char* const kScreenVariables[] = {
    "CTICKET", "CTRUCK",  "CCOMPANY", "CFARMER", "CFMNAME", "CPRODUCT", "CREMARK1", "CREMARK2", "CREMARK3",
    "CCOMNAME", "CPRONAME", "CDAYIN",  "CDAYOUT", "CTMIN",   "CTMOUT",   "CWIN",     "CWOUT",    "CADJ_W",
    "CPRICE",  "CMOVE",   "CSCALE",  "CADJ_M",  "CNET",    "CQTY",     "CAMOUNT",  "CTOTAL",   "CVAR1",
    "CVAR2",   "CVAR3",   "CMONEY",  "CSTOCK",  "CAVER",   "CAVER2",   "CSAYSTAT", "CSTAT",    "CRECP",
    "CSTEP",   "CPOS",    "CTRK",    "CTRUSLEVEL", "CREMNAME1", "CREMNAME2", "CREMNAME3",
    "CDATE",   "CTIME"};

// Declares every variable of the screen in the newest frame; the references below find them.
xbase::MemVars& declared(xbase::MemVars& vars) {
  // declarePrivate returns the slot, and declaring a name again in the same frame returns that
  // same slot, which is how the second loop retypes seven of these names as numbers.
  for (const char* name : kScreenVariables) vars.declarePrivate(name) = xbase::Value::text("");
  for (const char* name : {"CVAR1", "CVAR2", "CVAR3", "CMONEY", "CSTOCK", "CAVER", "CAVER2"})
    vars.declarePrivate(name) = xbase::Value::number(0);
  // CSAYSTAT starts as 100 spaces, so the balance label shows a blank line until a balance is set.
  vars.declarePrivate("CSAYSTAT") = xbase::Value::text(std::string(100, ' '));
  vars.declarePrivate("CSTEP") = xbase::Value::number(0);
  // -1 is CPOS before any entry has recorded a position.
  vars.declarePrivate("CPOS") = xbase::Value::number(-1);
  return vars;
}

}  // namespace

// frame_ must be constructed before declared(vars) runs, because the declarations go into the
// newest frame; the class declares frame_ ahead of vars_ and the references, so this holds.
ScreenVariables::ScreenVariables(xbase::MemVars& vars)
    : frame_(vars),
      vars_(declared(vars)),
      step(declare("CSTEP")),
      position(declare("CPOS")),
      recordText(declare("CRECP")),
      level(declare("CTRUSLEVEL")),
      ticket(declare("CTICKET")),
      truck(declare("CTRUCK")),
      dayIn(declare("CDAYIN")),
      timeIn(declare("CTMIN")),
      dayOut(declare("CDAYOUT")),
      timeOut(declare("CTMOUT")),
      price(declare("CPRICE")),
      date(declare("CDATE")),
      time(declare("CTIME")),
      remark1(declare("CREMARK1")),
      remark2(declare("CREMARK2")),
      farmerName(declare("CFMNAME")),
      merchantName(declare("CCOMNAME")),
      productName(declare("CPRONAME")),
      remarkName1(declare("CREMNAME1")),
      remarkName2(declare("CREMNAME2")),
      remarkName3(declare("CREMNAME3")) {}

// The slot declared above: declaring again in the same frame finds it.
xbase::Value& ScreenVariables::declare(const char* name) { return vars_.declarePrivate(name); }

}  // namespace weighing
