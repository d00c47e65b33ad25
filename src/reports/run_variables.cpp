/*
 * Declares the report's named variables as private slots in a pushed memory-variable frame, and
 * binds C++ references to the slots the code reads and writes. RunVariables pushes the run's frame
 * and EngineVariables pushes a second frame for one pass. Each destructor pops the frame on top,
 * so a pass's EngineVariables has to end before the RunVariables beneath it.
 */
#include "reports/run_variables.h"

#include <vector>

namespace reports {

using xbase::Value;

namespace {

// The slot is declared in the current frame and given its starting value. It is returned so a
// member reference can be bound to it.
Value& declare(xbase::MemVars& vars, const char* name, Value value) {
  Value& slot = vars.declarePrivate(name);
  slot = std::move(value);
  return slot;
}

// The frame is pushed inside the first member's initialiser because members initialise in
// declaration order. nActual comes first, so every later declaration lands in the new frame.
Value& pushed(xbase::MemVars& vars) {
  vars.pushFrame();
  return declare(vars, "NACTUAL", Value::number(0));
}

// zeros(30) gives an array of thirty numeric zeros.
Value zeros(int count) { return Value::array(std::vector<Value>(static_cast<size_t>(count), Value::number(0))); }

}  // namespace

RunVariables::RunVariables(xbase::Runtime& rt)
    : nActual(pushed(rt.vars())),
      cmCheck(declare(rt.vars(), "CMCHECK", Value::text(""))),
      cgCheck(declare(rt.vars(), "CGCHECK", Value::text(""))),
      vars_(rt.vars()) {
  // Text directives and ranges start empty, except CEJECT, which starts at "N".
  for (const char* name : {"CREPCODE", "CREPNAME", "CDRV", "CDRN", "CDRX", "CFMITEM", "CFGROUP", "CFORM", "CCODE1",
                           "CCODE2", "CCODBEG", "CCODEND"})
    declare(vars_, name, Value::text(""));
  declare(vars_, "CEJECT", Value::text("N"));
  for (const char* name : {"COFFSET", "CREPBOT", "CREPSUB"}) declare(vars_, name, Value::number(0));
  for (const char* name : {"CDAYBEG", "CDAYEND"}) declare(vars_, name, Value::date(xbase::kEmptyDate));
  declare(vars_, "OMETER", Value());
}

RunVariables::~RunVariables() { vars_.popFrame(); }

EngineVariables::EngineVariables(xbase::Runtime& rt)
    : nVert((rt.vars().pushFrame(), declare(rt.vars(), "NVERT", Value::number(0)))),
      nHorz(declare(rt.vars(), "NHORZ", Value::number(0))),
      nVGraph(declare(rt.vars(), "NVGRAPH", Value::number(0))),
      nHGraph(declare(rt.vars(), "NHGRAPH", Value::number(0))),
      nMaxL(declare(rt.vars(), "NMAXL", Value::number(0))),
      nLSpace(declare(rt.vars(), "NLSPACE", Value::number(0))),
      nLine(declare(rt.vars(), "NLINE", Value::number(0))),
      nPage(declare(rt.vars(), "NPAGE", Value::number(0))),
      nPgNo(declare(rt.vars(), "NPGNO", Value::number(0))),
      nItem(declare(rt.vars(), "NITEM", Value::number(0))),
      nMItem(declare(rt.vars(), "NMITEM", Value::number(0))),
      nSum(declare(rt.vars(), "NSUM", Value::number(0))),
      cDet(declare(rt.vars(), "CDET", zeros(kAccumulators))),
      cSum(declare(rt.vars(), "CSUM", zeros(kAccumulators))),
      cTot(declare(rt.vars(), "CTOT", zeros(kAccumulators))),
      cDName(declare(rt.vars(), "CDNAME", Value::array(std::vector<Value>(kNameSlots)))),
      nMinLH(declare(rt.vars(), "NMINLH", Value::number(99999))),
      nMaxLH(declare(rt.vars(), "NMAXLH", Value::number(0))),
      vars_(rt.vars()) {
  declare(vars_, "OPRN", Value());
  declare(vars_, "NNET", Value());
}

EngineVariables::~EngineVariables() { vars_.popFrame(); }

// Replaces the whole array, so a slot an expression set to another type becomes a number again.
void EngineVariables::clear(Value& accumulators) { accumulators = zeros(kAccumulators); }

}  // namespace reports
