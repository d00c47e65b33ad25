/*
 * Computes the weighing screen's derived memory variables from its input variables and the
 * transaction kind. WEIGHCALC turns the two weights into net, quantity, amount and total. PROCSAY
 * runs that calculation before and after applying the per-kind default expressions, and applies
 * only the defaults of fields after the one just validated. SHOWSTAT sums the merchant's STATUS
 * record for the business day into a balance line and a tooltip. CRCHECK compares that balance,
 * less the ticket amount, with the merchant's credit. All four read and write memory variables by
 * fixed name; all but CRCHECK leave WDATA selected.
 */
#include "weighing/calculation.h"

#include <cmath>

#include "accounts/business_day.h"
#include "common/globals.h"
#include "common/number_helpers.h"
#include "common/thai_text.h"
#include "storage/weighing_figures.h"
#include "xbase/expression.h"
#include "xbase/picture.h"
#include "xbase/value_text.h"

namespace weighing {

using common::thai;
using xbase::Value;

namespace {

using common::globalNumber;
using common::globalText;

// Overwrites the memory variable with a number carrying the given decimals, so CTOTAL is always
// stored with 2 and CQTY with 0.
void set(xbase::Runtime& rt, const char* name, double value, int decimals) {
  rt.vars().assign(name, Value::number(value, -1, decimals));
}

// A missing alias leaves the current selection as it is and raises no error.
void selectAlias(xbase::Runtime& rt, const char* alias) {
  if (xbase::WorkArea* a = rt.workspace().find(alias)) rt.workspace().select(a->number());
}

// Formats through the picture and drops the blanks a wide picture pads to the left, so the figure
// can be joined into a sentence.
std::string formatted(double value, const char* picture) {
  std::string out;
  xbase::transformValue(Value::number(value), picture, out);
  // An all-blank result gives npos, which is clamped to the size, so the whole string is erased
  // instead of the call throwing.
  out.erase(0, std::min(out.size(), out.find_first_not_of(' ')));
  return out;
}

// No variable, a zero number, an empty or all-blank text and nil all count as blank; a date or
// logical counts only when nil.
bool blank(const Value* v) {
  if (!v) return true;
  if (v->type() == Value::Type::Number) return v->asNumber() == 0;
  if (v->type() == Value::Type::Text) return v->asText().find_first_not_of(' ') == std::string::npos;
  return v->isNil();
}

// The targets that are written to the ticket's fields take a result of the type they hold; the
// CVARn are the screen's own and take any.
bool typed(const std::string& target) { return target.rfind("CVAR", 0) != 0; }

// Evaluates the default expression of the key into the target. An expression that fails, or
// whose result is not of the type the target holds, goes to the error handler and leaves the
// target as it was. True when the target changed.
bool applyDefault(xbase::Runtime& rt, const std::string& key, const std::string& expression, const char* target) {
  // The old value serves both as the guard's fallback and as the type to match; a target not yet
  // defined is nil, so it accepts a result of any type.
  const Value* current = rt.vars().find(target);
  const Value kept = current ? *current : Value();
  const Value result = rt.guard("Variable/" + key, [&] { return rt.compile(expression)->eval(rt); }, kept);
  // A text result for CPRICE, which holds a number, is raised as data type error 1001 with the
  // result and the old value as arguments; CVAR1 takes any type.
  if (typed(target) && !kept.isNil() && result.type() != kept.type()) {
    xbase::ErrorInfo info = xbase::languageError(xbase::kErrDataType, 1001, "Data type error", "Variable/" + key);
    info.args = {result, kept};
    info.canDefault = true;
    rt.raise(std::move(info));  // Default carries on with the target unchanged
    return false;
  }
  rt.vars().assign(target, result);
  return true;
}

}  // namespace

// For example, CWIN 12000 and CWOUT 15500 in a second weighing give CNET 3500, because the sign is
// dropped.
void WEIGHCALC(xbase::Runtime& rt, int kind) {
  xbase::WorkArea* wdata = rt.workspace().find("WDATA");
  // completed needs WDATA open and positioned on a record; at end of file, or with no WDATA, only
  // CSTEP 2 gives a net weight.
  const bool completed = wdata && wdata->isOpen() && !wdata->eof() && wdata->get("STAT").asText() == "2";
  // The screen shows the net weight without its sign, and only once both weights are known.
  const double net = (globalNumber(rt, "CSTEP") == 2 || completed) ? std::fabs(globalNumber(rt, "CWIN") - globalNumber(rt, "CWOUT")) : 0;
  set(rt, "CNET", net, 0);
  // A kind without a descriptor or without goods stops after CNET, and CQTY, CAMOUNT and CTOTAL
  // keep their old values.
  const storage::TransactionKind* k = storage::transactionKind(kind);
  if (k && k->goods) {
    // CAMTFIX is truncated to a whole count of decimals, which is used inside weighingFigures and
    // for CAMOUNT; CDECCOR counts as set when it starts with Y.
    const int decimals = static_cast<int>(globalNumber(rt, "CAMTFIX"));
    const storage::WeighingFigures f = storage::weighingFigures(*k, net, globalNumber(rt, "CADJ_W"), globalNumber(rt, "CPRICE"),
                                                                decimals, globalText(rt, "CDECCOR").rfind("Y", 0) == 0);
    set(rt, "CQTY", f.quantity, 0);
    // A priced kind subtracts the fees from the amount: an amount of 10000 with CADJ_M 100, CMOVE
    // 50 and CSCALE 20 gives CTOTAL 9830. An unpriced kind's total is the sum of the fees, 170,
    // and its CAMOUNT is not touched.
    if (k->priced) {
      set(rt, "CAMOUNT", f.amount, decimals);
      set(rt, "CTOTAL", f.amount - globalNumber(rt, "CADJ_M") - globalNumber(rt, "CMOVE") - globalNumber(rt, "CSCALE"), 2);
    } else {
      set(rt, "CTOTAL", globalNumber(rt, "CADJ_M") + globalNumber(rt, "CMOVE") + globalNumber(rt, "CSCALE"), 2);
    }
  }
  // Whatever the caller had selected, WDATA is current on return.
  selectAlias(rt, "WDATA");
}

bool PROCSAY(xbase::Runtime& rt, common::OperatorInterface& ui, int kind, int field, const DefaultExpressions& defaults,
             const std::function<void(const std::string&)>& redisplay) {
  // n is the kind as text, so kind 1 builds keys such as Var11 to Var13, Remark11, Adj_W1 and
  // Price1.
  const std::string n = std::to_string(kind);
  // A key without an entry gives an empty expression, which apply skips.
  auto expression = [&](const std::string& key) {
    auto it = defaults.find(key);
    return it == defaults.end() ? std::string() : it->second;
  };
  // WDATA is selected before each expression so that field names inside it resolve against the
  // ticket table. redisplay runs only when a callback was given and applyDefault reports true.
  auto apply = [&](const std::string& key, const char* target) {
    const std::string e = expression(key);
    if (e.empty()) return;
    selectAlias(rt, "WDATA");
    if (applyDefault(rt, key, e, target) && redisplay) redisplay(target);
  };
  const storage::TransactionKind* k = storage::transactionKind(kind);
  const bool goods = k && k->goods;
  const bool priced = k && k->priced;
  // The first calculation gives the expressions a current CNET, CQTY and totals to use; the second
  // one below takes in the fees they set.
  WEIGHCALC(rt, kind);
  if (field == 0) SHOWSTAT(rt);
  // The Var defaults run on every call, whichever field was validated.
  if (goods)
    for (int i = 1; i <= 3; ++i) apply("Var" + n + std::to_string(i), ("CVAR" + std::to_string(i)).c_str());
  // CCOMNAME is read from COMPANY's current record and is blank at end of file; the redisplay is
  // called even when there is no COMPANY area.
  if (field == 0) {
    if (xbase::WorkArea* company = rt.workspace().find("COMPANY"))
      rt.vars().assign("CCOMNAME", company->eof() ? Value::text("") : company->get("NAME"));
    if (redisplay) redisplay("CCOMNAME");
  }
  // Fields follow screen order, so validating a field reapplies only the defaults of later fields.
  // After field 7, Price (when priced and blank), Move, Scale and Adj_M are applied, but Adj_W is
  // not.
  if (field < 2 && goods) {
    if (xbase::WorkArea* product = rt.workspace().find("PRODUCT"))
      rt.vars().assign("CPRONAME", product->eof() ? Value::text("") : product->get("NAME"));
    if (redisplay) redisplay("CPRONAME");
    apply("Remark" + n + "1", "CREMARK1");
  }
  if (field < 3 && goods) apply("Remark" + n + "2", "CREMARK2");
  if (field < 7 && goods) apply("Adj_W" + n, "CADJ_W");
  // A price is defaulted only while CPRICE is zero or blank, so a price the operator entered is
  // not replaced here.
  if (field < 8 && priced && blank(rt.vars().find("CPRICE"))) apply("Price" + n, "CPRICE");
  if (field < 9 && goods) apply("Move" + n, "CMOVE");
  // Scale is the one default applied for every kind, goods or not.
  if (field < 10) apply("Scale" + n, "CSCALE");
  if (field < 11 && goods) apply("Adj_M" + n, "CADJ_M");
  WEIGHCALC(rt, kind);
  // Remark3 comes after the recalculation, so its expression sees the final totals; it applies
  // only to priced kinds with a blank CREMARK3, whatever the field.
  if (priced && blank(rt.vars().find("CREMARK3"))) apply("Remark" + n + "3", "CREMARK3");
  selectAlias(rt, "WDATA");
  // The refresh comes after all the per-variable redisplays; the result is always true.
  ui.refresh();
  return true;
}

Balance SHOWSTAT(xbase::Runtime& rt) {
  Balance b;
  // The business day, not the calendar date, picks the STATUS record; the calendar date appears
  // only in the not-found line.
  const xbase::JulianDay day = accounts::todaysBusinessDay(rt);
  double money = 0, stock = 0, aver = 0, aver2 = 0;
  xbase::WorkArea* status = rt.workspace().find("STATUS");
  std::string code = globalText(rt, "CCOMPANY");
  if (status && status->isOpen()) {
    // The seek key is the dtos text of the day followed by CCOMPANY, padded with blanks or cut to
    // the width of CODE: with CODE 6 wide, A1 gets four trailing blanks.
    const int width = status->table().fields()[static_cast<size_t>(status->fieldIndex("CODE"))].len;
    code.resize(static_cast<size_t>(width), ' ');
    b.found = status->seek(xbase::dtos(day) + code);
  }
  // When no record is found, every figure stays 0 and the tooltip stays empty, yet the four
  // variables are still overwritten with zeros.
  if (b.found) {
    auto f = [status](const char* name) { return status->get(name).asNumber(); };
    money = f("M_BEG") + f("M_IN") + f("M_TRN") - f("M_OUT") - f("M_BUY") - f("M_MOV") - f("M_SCL") - f("M_OTH") -
            f("M_SER") - f("M_INT");
    // P_ADJ is added with its sign, so a negative adjustment lowers the stock; only P_OUT is
    // subtracted.
    stock = f("P_BEG") + f("P_IN") + f("P_TRN") + f("P_MOV") + f("P_INC") - f("P_OUT") + f("P_ADJ");
    // The averages are per ton over kilograms: M_BUY 45000 over P_IN 3000 gives 15000. An intake
    // of zero gives 0 instead of a division.
    aver = f("P_IN") > 0 ? f("M_BUY") * 1000 / f("P_IN") : 0;
    // The transfer average is made positive even when the transfer is negative; its tooltip line
    // appears only when it is above zero.
    aver2 = f("P_TRN") != 0 ? std::fabs(f("M_TRN") * 1000 / f("P_TRN")) : 0;
    const std::string m = formatted(money, "999,999,999.99");
    b.line = thai("คงเหลือ ") + m + thai(" บาท ") + formatted(stock, "999,999,999") + thai(" กก.");
    // The tooltip shows the stock in tons (kg / 1000), while the line shows kilograms.
    b.tooltip = thai("เงินคงเหลือ = ") + m + thai(" บาท") + "\r\n" + thai("จำนวนคงเหลือ = ") +
                formatted(stock / 1000, "999,999.999") + thai(" ตัน") + "\r\n" + thai("ราคาซื้อเฉลี่ย = ") +
                formatted(aver, "999,999,999.99") + thai(" บาท/ตัน") + "\r\n";
    if (aver2 > 0) b.tooltip += thai("ราคาโอนเฉลี่ย = ") + formatted(aver2, "999,999,999.99") + thai(" บาท/ตัน") + "\r\n";
    b.tooltip += thai("สถานะวันที่ ") + xbase::dateToText(status->get("DATE").asDate());
  } else {
    b.line = thai("คุณยังคำนวณไม่ถึงวันที่ ") + xbase::dateToText(accounts::calendarToday(rt));
  }
  set(rt, "CMONEY", money, 2);
  set(rt, "CSTOCK", stock, 0);
  set(rt, "CAVER", aver, 2);
  set(rt, "CAVER2", aver2, 2);
  // CSAYSTAT is set in both branches, to the not-found line when there is no record.
  rt.vars().assign("CSAYSTAT", Value::text(b.line));
  selectAlias(rt, "WDATA");
  return b;
}

bool CRCHECK(xbase::Runtime& rt, common::OperatorInterface& ui, bool correctingCompleted) {
  // The merchant on the screen, whatever record the relation of the stored ticket points at.
  xbase::WorkArea* company = rt.workspace().find("COMPANY");
  // With no open COMPANY table, or no such merchant, nothing is checked and the save goes on.
  if (!company || !company->isOpen()) return true;
  std::string code = globalText(rt, "CCOMPANY");
  const int field = company->fieldIndex("CODE");
  if (field >= 0) code.resize(static_cast<size_t>(company->table().fields()[static_cast<size_t>(field)].len), ' ');
  if (!company->seek(code) || company->eof()) return true;
  const double credit = company->get("CREDIT").asNumber();
  const double step = globalNumber(rt, "CSTEP");
  // A negative CREDIT means no limit. A first weighing (step 1) and the correction of a completed
  // ticket at step 3 are not checked.
  if (credit < 0 || step == 1 || (step == 3 && correctingCompleted)) return true;
  // Money compares in whole satang: the sums of the day carry binary fractions.
  const double balance = std::round((globalNumber(rt, "CMONEY") - globalNumber(rt, "CAMOUNT")) * 100);
  // CMONEY 300 and CAMOUNT 500 give -20000, which equals -CREDIT 200 and passes; CAMOUNT 500.01
  // gives -20001, which is below and shows the message.
  if (balance < std::round(-credit * 100)) {
    ui.message(thai("ยอดเงินคงค้างเกินวงเงิน"), thai("  ส่วนควบคุมวงเงิน"));
    // The message appears for every merchant over the limit; only a merchant whose LOCK starts
    // with Y has the save refused.
    if (company->get("LOCK").asText().rfind("Y", 0) == 0) return false;
  }
  return true;
}

}  // namespace weighing
