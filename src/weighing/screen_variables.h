// The screen variables of a transaction screen: private memory variables of their fixed names
// (the stored expressions, the calculation and the forms reach them by name), declared in a
// frame that lives as long as this object, and typed references to the slots the workflow reads
// and sets, bound once when they are declared.
#pragma once

#include "xbase/memvars.h"

namespace weighing {

class ScreenVariables {
 public:
  // Pushes the frame and declares every screen variable: texts empty, the figures of the
  // merchant's balance zero, CSAYSTAT a blank line, CSTEP 0 (browse) and CPOS -1.
  explicit ScreenVariables(xbase::MemVars& vars);
  ScreenVariables(const ScreenVariables&) = delete;
  ScreenVariables& operator=(const ScreenVariables&) = delete;

 private:
  xbase::PrivateFrame frame_;
  xbase::MemVars& vars_;
  xbase::Value& declare(const char* name);

 public:
  xbase::Value& step;        // CSTEP: 0 browse, 1 first weighing or new document, 2 second weighing, 3 correction
  xbase::Value& position;    // CPOS: the record an entry returns to, and the one a save writes
  xbase::Value& recordText;  // CRECP: "Rec.:" position "/" count
  xbase::Value& level;       // CTRUSLEVEL: the operator's permission digit for the kind
  xbase::Value& ticket;      // CTICKET
  xbase::Value& truck;       // CTRUCK
  xbase::Value& dayIn;       // CDAYIN, CTMIN
  xbase::Value& timeIn;
  xbase::Value& dayOut;      // CDAYOUT, CTMOUT
  xbase::Value& timeOut;
  xbase::Value& price;       // CPRICE
  xbase::Value& date;        // CDATE, CTIME of a document
  xbase::Value& time;
  xbase::Value& remark1;     // CREMARK1, CREMARK2
  xbase::Value& remark2;
  xbase::Value& farmerName;  // CFMNAME
  xbase::Value& merchantName;  // CCOMNAME
  xbase::Value& productName;   // CPRONAME
  xbase::Value& remarkName1;   // CREMNAME1 .. CREMNAME3: the captions of the remarks
  xbase::Value& remarkName2;
  xbase::Value& remarkName3;
};

}  // namespace weighing
