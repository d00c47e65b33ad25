// The variables of a report run, visible by name to the definition's expressions: a private
// frame pushed when the run begins and popped when it ends, however it ends. RunVariables holds
// the operation's (the report, the directive values, the ranges, the item and group checks, the
// progress); EngineVariables those of one pass of the engine (the job's metrics, the line and
// page counters, the accumulators and name slots, the ends of vertical rules). The C++ code
// reads and writes the same slots the expressions see, so REPLINE and an expression's
// assignment move the engine's own counters.
#pragma once

#include <string>

#include "xbase/runtime.h"

namespace reports {

class RunVariables {
 public:
  explicit RunVariables(xbase::Runtime& rt);
  ~RunVariables();
  RunVariables(const RunVariables&) = delete;
  RunVariables& operator=(const RunVariables&) = delete;

  xbase::Value& nActual;  // NACTUAL
  xbase::Value& cmCheck;  // CMCHECK
  xbase::Value& cgCheck;  // CGCHECK

 private:
  xbase::MemVars& vars_;
};

class EngineVariables {
 public:
  explicit EngineVariables(xbase::Runtime& rt);
  ~EngineVariables();
  EngineVariables(const EngineVariables&) = delete;
  EngineVariables& operator=(const EngineVariables&) = delete;

  double get(xbase::Value& slot) const { return slot.asNumber(); }
  void set(xbase::Value& slot, double v) { slot = xbase::Value::number(v); }
  void add(xbase::Value& slot, double v) { slot = xbase::Value::number(slot.asNumber() + v); }
  // CDET, CSUM, CTOT back to thirty zeros.
  static void clear(xbase::Value& accumulators);

  xbase::Value &nVert, &nHorz, &nVGraph, &nHGraph, &nMaxL, &nLSpace, &nLine, &nPage, &nPgNo, &nItem, &nMItem,
      &nSum, &cDet, &cSum, &cTot, &cDName, &nMinLH, &nMaxLH;

 private:
  xbase::MemVars& vars_;
};

constexpr int kAccumulators = 30;
constexpr int kNameSlots = 10;

}  // namespace reports
