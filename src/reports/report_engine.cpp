/*
 * Prints a loaded definition over the DETAIL table onto a page surface. REPSTART and REPSTART1 are
 * the two drivers. Each calls setUp, walks DETAIL, and calls REPMAKE for section letters as item,
 * group and page boundaries arrive. REPMAKE runs a section's compiled lines through execute, which
 * moves the line counter and draws text and rules. The counters live in an EngineVariables made
 * per run and reached through vars_, which is set only between setUp and the end of a driver.
 * DATACHECK filters records against the code range and the day keys that setUp derives.
 */
#include "reports/report_engine.h"

#include <algorithm>
#include <cmath>

#include "accounts/business_day.h"
#include "common/config_number.h"
#include "common/globals.h"
#include "common/thai_text.h"
#include "common/trim.h"
#include "xbase/function_args.h"

namespace reports {

using common::thai;
using xbase::Value;

namespace {

bool isSay(const std::string& variant, char& align, int& font) {
  if (variant.size() != 5 || variant.compare(0, 3, "SAY") != 0) return false;
  align = variant[3];
  // font runs from 0 to 2 for the digits 1 to 3 and indexes the font table. For example, SAYR2
  // gives align R and font 1.
  font = variant[4] - '1';
  return (align == 'R' || align == 'L' || align == 'C') && font >= 0 && font <= 2;
}

int penOf(const std::string& variant) {
  if (variant == "LINE1") return 0;
  if (variant == "LINE2") return 1;
  if (variant == "LINE3") return 2;
  return -1;
}

// An accumulator or name slot number: the whole part of P when it is from 1 to count.
int slotOf(double p, int count) {
  const double whole = std::trunc(p);
  // For example, P 3.75 gives slot 3, while P 0.5 or any P above count gives 0, which callers
  // treat as no slot.
  return whole >= 1 && whole <= count ? static_cast<int>(whole) : 0;
}

}  // namespace

ReportEngine::ReportEngine(xbase::Runtime& rt, common::OperatorInterface& ui, const ReportDefinition& definition,
                           const ReportCode& code, RunVariables& run, common::PageSurface& page,
                           SectionObserver* observer)
    : rt_(rt), ui_(ui), def_(definition), code_(code), run_(run), page_(page), observer_(observer),
      fonts_(common::printFonts(rt, page.dpi())) {}

std::optional<int> ReportEngine::compare(const Value& a, const Value& b, const char* op) {
  if (a.type() == b.type()) {
    switch (a.type()) {
      case Value::Type::Text: return xbase::compareText(a.asText(), b.asText(), false);
      // Each comparison gives -1, 0 or 1; texts go through compareText with its last argument
      // false.
      case Value::Type::Number: return (a.asNumber() > b.asNumber()) - (a.asNumber() < b.asNumber());
      case Value::Type::Date: return (a.asDate() > b.asDate()) - (a.asDate() < b.asDate());
      case Value::Type::Logical: return static_cast<int>(a.asLogical()) - static_cast<int>(b.asLogical());
      default: break;
    }
  }
  const Value args[] = {a, b};
  // Values of differing or other types raise an argument error under the operator's name and give
  // no result, which callers treat as a failed test.
  xbase::argumentError(rt_, op, args);
  return std::nullopt;
}

bool ReportEngine::DATACHECK() {
  xbase::WorkArea& detail = *rt_.workspace().find("DETAIL");
  // A deleted record always fails the check.
  if (detail.deleted()) return false;
  // DETAIL is made current, so the code expressions are evaluated with it as the current area.
  rt_.workspace().select(detail.number());
  const Value begin = common::globalValue(rt_, "CCODBEG"), end = common::globalValue(rt_, "CCODEND");
  const Value c1 = rt_.guard("DATACHECK", [&] { return def_.code1Expr->eval(rt_); }, Value());
  const std::optional<int> low = compare(c1, begin, ">="), high = compare(c1, end, "<=");
  if (!low || !high || *low < 0 || *high > 0) return false;
  // Form 1 tests only the code range. The other forms also need the second code to lie between
  // startKey_ and stopKey_, compared as text.
  if (def_.form.substr(0, 1) == "1") return true;
  const Value c2 = rt_.guard("DATACHECK", [&] { return def_.code2Expr->eval(rt_); }, Value());
  const std::optional<int> from = compare(c2, Value::text(startKey_), ">="), to = compare(c2, Value::text(stopKey_), "<=");
  if (!from || !to || *from < 0 || *to > 0) return false;
  // For TRN0101 codes, a record whose REMARK3 is not blank also fails.
  return !code_.dropsThirdRemark || common::trimmed(detail.get("REMARK3").asText()).empty();
}

Value ReportEngine::evaluate(const CompiledLine& line) {
  return rt_.guard("REPMAKE", [&] { return line.expression->eval(rt_); }, Value::text(""));
}

double ReportEngine::x(EngineVariables& v, double inches) const { return inches * v.get(v.nHGraph) + offset_; }

void ReportEngine::REPMAKE(char letter, bool repeatedHeader) {
  if (observer_) observer_->sectionBegins(letter, repeatedHeader);
  xbase::Workspace& ws = rt_.workspace();
  xbase::CallScope entered(rt_.calls(), "report_engine", "REPMAKE", {Value::text(std::string(1, letter))});
  for (const CompiledLine& line : def_.section(letter)) {
    ws.select(repPrn_->number());
    // Each line's RepPrn record is made current before the line runs, so its expressions and any
    // error position refer to the line being executed.
    if (repPrn_->recNo() != static_cast<uint32_t>(line.line)) repPrn_->goTo(static_cast<uint32_t>(line.line));
    if (xbase::CallLevel* level = rt_.calls().top()) level->line = line.line;
    xbase::SourceScope source(rt_, {def_.file, line.line});
    execute(*vars_, line);
  }
  // DETAIL is made current again after the section, so the driver's skip and field reads act on
  // it.
  ws.select(detail_->number());
  if (observer_) observer_->sectionEnds(letter);
}

void ReportEngine::execute(EngineVariables& v, const CompiledLine& line) {
  const SectionLine& s = line.section;
  const double space = v.get(v.nLSpace);
  if (s.command == "LF" || s.command == "NF" || s.command == "LO") {
    Value value = evaluate(line);
    if (value.type() != Value::Type::Text) {
      xbase::ErrorInfo info = xbase::languageError(xbase::kErrDataType, 1, "Text expected", s.command);
      info.args = {value};
      info.canDefault = true;
      rt_.raise(std::move(info));
      value = Value::text("");
    }
    const std::string text = common::trimmed(value.asText());
    // LF advances the line counter even when nothing is drawn, so an empty line or one that is not
    // a SAY line still takes up a line.
    if (s.command == "LF") v.add(v.nLine, 1);
    char align = 0;
    int font = 0;
    if (!isSay(s.variant, align, font) || text.empty() || !pageOpen_) return;
    const bool absolute = s.command == "LO";
    const double left = absolute ? x(v, s.q) : x(v, s.p);
    // LO places the text by absolute P down (scaled by nVGraph) and Q across. LF and NF use P
    // across and the current line times the spacing down.
    const double top = absolute ? s.p * v.get(v.nVGraph) : v.get(v.nLine) * space;
    const common::TextAlign a = align == 'R' ? common::TextAlign::Left
                                : align == 'L' ? common::TextAlign::Right
                                               : common::TextAlign::Center;
    common::textWithinPage(page_, left, top, text, fonts_.fonts[font], a);
  } else if (s.command == "NH") {
    v.set(v.nMinLH, (v.get(v.nLine) + 1) * space);
  } else if (s.command == "LH") {
    v.add(v.nLine, 1);
    // LH moves down a line and draws at that line's bottom edge; the minimum and maximum heights
    // bound the later LV rules.
    const double height = (v.get(v.nLine) + 1) * space;
    const int pen = penOf(s.variant);
    if (pen >= 0 && pageOpen_) page_.line(x(v, s.p), height, x(v, s.q), height, fonts_.pens[pen]);
    v.set(v.nMinLH, std::min(v.get(v.nMinLH), height));
    v.set(v.nMaxLH, std::max(v.get(v.nMaxLH), height));
  } else if (s.command == "LV" || s.command == "LX") {
    const int pen = penOf(s.variant);
    if (pen < 0 || !pageOpen_) return;
    // LV spans the heights gathered by NH and LH since the page began. LX spans lines Q to R: Q 2,
    // R 5 with spacing 50 runs from 150 to 300.
    const double top = s.command == "LV" ? v.get(v.nMinLH) : (s.q + 1) * space;
    const double bottom = s.command == "LV" ? v.get(v.nMaxLH) : (s.r + 1) * space;
    page_.line(x(v, s.p), top, x(v, s.p), bottom, fonts_.pens[pen]);
  } else if (s.command == "SM") {
    // SM adds to the same slot of the detail, subtotal and total arrays; P 2 with a value of 10
    // adds 10 to the second cell of each.
    const int slot = slotOf(s.p, kAccumulators);
    if (slot == 0) return;
    for (Value* sums : {&v.cDet, &v.cSum, &v.cTot}) {
      const Value add = evaluate(line);  // once for each of the three, as definitions expect
      if (add.type() != Value::Type::Number) {
        const Value args[] = {add};
        xbase::argumentError(rt_, "SM", args);
        continue;
      }
      // An accumulator that is not an array, or is shorter than the slot, is left alone; a cell
      // that is not a number counts as 0.
      if (sums->type() != Value::Type::Array || sums->asArray().size() < static_cast<size_t>(slot)) continue;
      Value& cell = sums->arrayItems()[static_cast<size_t>(slot - 1)];
      cell = Value::number((cell.type() == Value::Type::Number ? cell.asNumber() : 0) + add.asNumber());
    }
  } else if (s.command == "NA") {
    const int slot = slotOf(s.p, kNameSlots);
    if (slot == 0) return;
    // NA stores the value as it is, of any type, in the name slot.
    const Value value = evaluate(line);
    if (v.cDName.type() == Value::Type::Array && v.cDName.asArray().size() >= static_cast<size_t>(slot))
      v.cDName.arrayItems()[static_cast<size_t>(slot - 1)] = value;
  }
}

void ReportEngine::setUp(EngineVariables& v) {
  vars_ = &v;
  xbase::Workspace& ws = rt_.workspace();
  detail_ = ws.find("DETAIL");
  repPrn_ = &ws.area(def_.repPrnArea);
  v.set(v.nVert, page_.pageHeight());
  v.set(v.nHorz, page_.pageWidth());
  v.set(v.nVGraph, page_.dpi());
  v.set(v.nHGraph, page_.dpi());
  // The page length and the feed come as configuration text, defaulting to 60 and 5.
  const double maxLines = common::configNumber(common::globalText(rt_, "CPAGEL", "60"));
  const double feed = common::configNumber(common::globalText(rt_, "CPLENGHT", "5"));
  v.set(v.nMaxL, maxLines);
  // The line spacing is the page height shared among body and feed lines, truncated: 3300 dots
  // over 65 lines gives 50.
  v.set(v.nLSpace, maxLines + feed > 0 ? std::trunc(page_.pageHeight() / (maxLines + feed)) : 0);
  // COFFSET is turned from inches into dots and written back, and x() adds it to every horizontal
  // position.
  offset_ = common::globalNumber(rt_, "COFFSET") * page_.dpi();
  rt_.vars().assign("COFFSET", Value::number(offset_));
  const xbase::JulianDay from = common::globalDate(rt_, "CDAYBEG"), to = common::globalDate(rt_, "CDAYEND");
  // STARTDAY and STOPDAY turn the day range into the text keys that DATACHECK compares the second
  // code against.
  startKey_ = accounts::STARTDAY(rt_, from);
  stopKey_ = accounts::STOPDAY(rt_, to);
  pageOpen_ = false;
  pagesBegun_ = 0;
  ws.select(detail_->number());
}

void ReportEngine::beginPage() {
  if (pageOpen_) return;
  // No newPage is requested for the first page begun in a run.
  if (pagesBegun_ > 0) page_.newPage();
  ++pagesBegun_;
  pageOpen_ = true;
}

void ReportEngine::startPage(EngineVariables& v, bool restartGroupPages) {
  v.set(v.nMinLH, 99999);
  v.set(v.nMaxLH, 0);
  v.add(v.nPage, 1);
  // nPage counts pages over the whole run; nPgNo counts pages within a group and goes back to 1
  // when asked.
  if (restartGroupPages) v.set(v.nPgNo, 1);
  else v.add(v.nPgNo, 1);
  v.set(v.nLine, 0);
  beginPage();
}

// Ends the page and goes on at the top of the next one without its header (room for a
// subtotal, a total or a statement's summary).
void ReportEngine::breakWithoutHeader(EngineVariables& v) {
  pageOpen_ = false;
  startPage(v, false);
}

// Shows the progress when its percentage moved; false when the operator cancelled.
bool ReportEngine::stepProgress(long visited, long total, int& shown) {
  // For example, 37 of 200 records gives 18, and an empty table counts as 100.
  const int percent = total > 0 ? static_cast<int>(visited * 100 / total) : 100;
  run_.nActual = Value::number(percent);
  if (percent != shown) {
    shown = percent;
    ui_.progress(visited, total);
  }
  return !ui_.cancelRequested();
}

EngineResult ReportEngine::REPSTART() {
  xbase::CallScope entered(rt_.calls(), "report_engine", "REPSTART");
  EngineVariables v(rt_);
  setUp(v);
  xbase::WorkArea& detail = *detail_;
  EngineResult result;
  // The first passing record is found before any page is started. With none, no page is begun, and
  // T still runs but draws nothing because no page is open.
  detail.goTop();
  while (!detail.eof() && !DATACHECK()) detail.skip(1);
  const long total = static_cast<long>(detail.recCount());
  long visited = 0;
  int shown = -1;
  // Both check values start as a fixed text, so the first passing record opens a new group and a
  // new item whenever its values differ from it.
  const std::string nines = thai("๙๙๙๙๙๙๙๙๙๙๙๙๙๙๙๙๙๙๙๙");
  run_.cmCheck = Value::text(nines);
  run_.cgCheck = Value::text(nines);
  const bool eject = def_.eject.substr(0, 1) == "Y";
  const bool form34 = def_.form.substr(0, 1) == "3" || def_.form.substr(0, 1) == "4";
  const double subtotal = def_.subtotalLines;
  auto linesLeft = [&] { return v.get(v.nMaxL) - v.get(v.nLine); };
  while (!detail.eof()) {
    // From the second page on, the footer closes the previous page before the next header is
    // printed.
    if (v.get(v.nItem) > 0) {
      REPMAKE('F');
      pageOpen_ = false;
    }
    const bool repeated = pagesBegun_ > 0;
    startPage(v, false);
    REPMAKE('H', repeated);
    // A page takes records until its body is full; one whose header alone fills it still takes
    // a record, so that every run ends.
    bool printedOnPage = false;
    while ((v.get(v.nLine) < v.get(v.nMaxL) || !printedOnPage) && !detail.eof()) {
      if (!stepProgress(++visited, total, shown)) {
        result.cancelled = true;
        break;
      }
      if (DATACHECK()) {
        const Value item = rt_.guard("ITEMS", [&] { return def_.itemsExpr->eval(rt_); }, Value());
        const std::optional<int> itemOrder = compare(run_.cmCheck, item, "<>");
        // A failed comparison between differing types counts as a change, just as an unequal value
        // does.
        if (!itemOrder || *itemOrder != 0) {
          if (v.get(v.nMItem) > 0) REPMAKE('N');
          const Value group = rt_.guard("GROUP", [&] { return def_.groupExpr->eval(rt_); }, Value());
          const std::optional<int> groupOrder = compare(run_.cgCheck, group, "<>");
          if (!groupOrder || *groupOrder != 0) {
            v.set(v.nPgNo, 1);
            if (v.get(v.nSum) > 0) {
              // With SUBBT 5, nMaxL 60 and nLine 57 only 3 lines are left, so F and a break
              // without header come before S.
              if (subtotal > 0 && subtotal > linesLeft()) {
                REPMAKE('F');
                breakWithoutHeader(v);
              }
              REPMAKE('S');
              // With EJECT Y, each group that follows a printed one starts a fresh page with nPgNo
              // back at 1.
              if (eject) {
                pageOpen_ = false;
                startPage(v, true);
                REPMAKE('H');
              }
            }
            // The group expression is evaluated again after S and perhaps H have run, and that
            // result becomes the new group check.
            run_.cgCheck = rt_.guard("GROUP", [&] { return def_.groupExpr->eval(rt_); }, Value());
            v.set(v.nSum, 0);
            EngineVariables::clear(v.cSum);
            REPMAKE('G');
          }
          run_.cmCheck = rt_.guard("ITEMS", [&] { return def_.itemsExpr->eval(rt_); }, Value());
          v.set(v.nMItem, 0);
          EngineVariables::clear(v.cDet);
          REPMAKE('M');
        }
        // Forms 3 and 4 position PRODUCT from DETAIL's PRODUCT field before each detail line.
        if (form34) positionProduct("DETAIL");
        v.add(v.nSum, 1);
        v.add(v.nMItem, 1);
        v.add(v.nItem, 1);
        REPMAKE('D');
        printedOnPage = true;
      }
      detail.skip(1);
    }
    if (result.cancelled) break;
  }
  // After the last record, the open item, group and report are closed in the order N, S, T, with
  // the same room checks.
  if (!result.cancelled) {
    if (v.get(v.nMItem) > 0) REPMAKE('N');
    if (v.get(v.nSum) > 0) {
      if (subtotal > 0 && subtotal > linesLeft()) {
        REPMAKE('F');
        breakWithoutHeader(v);
      }
      REPMAKE('S');
    }
    // The break for the total's room is taken only when some page has been begun.
    if (def_.totalLines > 0 && def_.totalLines > linesLeft() && pagesBegun_ > 0) {
      REPMAKE('F');
      breakWithoutHeader(v);
    }
    REPMAKE('T');
  }
  pageOpen_ = false;
  result.pages = pagesBegun_;
  result.details = static_cast<long>(v.get(v.nItem));
  // The message about missing data is shown only for a run that was not cancelled.
  if (!result.cancelled && result.details == 0) ui_.message(thai("ไม่มีข้อมูลตามรายการที่ระบุ"), reportTitle());
  vars_ = nullptr;
  return result;
}

void ReportEngine::positionProduct(const char* fromAlias) {
  xbase::Workspace& ws = rt_.workspace();
  xbase::WorkArea* product = ws.find("PRODUCT");
  xbase::WorkArea* from = ws.find(fromAlias);
  // Without either area, or at end of file in the source, PRODUCT keeps its position.
  if (!product || !from || from->eof()) return;
  const std::string code = from->get("PRODUCT").asText();
  // A failing seek is caught by the guard with false as its fallback, and the run goes on.
  rt_.guard("PRODUCT", [&] { return product->seek(code); }, false);
}

EngineResult ReportEngine::REPSTART1() {
  xbase::CallScope entered(rt_.calls(), "report_engine", "REPSTART1");
  EngineVariables v(rt_);
  setUp(v);
  xbase::WorkArea& detail = *detail_;
  xbase::WorkArea* proDet = rt_.workspace().find("PRODET");
  EngineResult result;
  detail.goTop();
  const long total = static_cast<long>(detail.recCount());
  long visited = 0;
  int shown = -1;
  const int codeField = detail.fieldIndex("CODE");
  // sameMerchant compares CODE as text with the merchant held in cmCheck.
  auto sameMerchant = [&] { return !detail.eof() && detail.get(codeField).asText() == run_.cmCheck.asText(); };
  while (!detail.eof()) {
    // CDET is a page's, CSUM a merchant's: a merchant on two pages is subtotalled whole.
    EngineVariables::clear(v.cDet);
    // A nil cmCheck also counts as a new merchant. A merchant that carries on from the previous
    // page keeps CSUM and gets its H as a repeated header.
    const bool newMerchant = detail.get(codeField).asText() != run_.cmCheck.asText() || run_.cmCheck.isNil();
    if (newMerchant) EngineVariables::clear(v.cSum);
    startPage(v, false);
    run_.cmCheck = detail.get(codeField);
    REPMAKE('H', !newMerchant);
    bool printedOnPage = false;
    while ((v.get(v.nLine) < v.get(v.nMaxL) || !printedOnPage) && sameMerchant()) {
      if (!stepProgress(++visited, total, shown)) {
        result.cancelled = true;
        break;
      }
      positionProduct("DETAIL");
      v.add(v.nSum, 1);
      v.add(v.nMItem, 1);
      v.add(v.nItem, 1);
      ++result.details;
      REPMAKE('D');
      printedOnPage = true;
      detail.skip(1);
    }
    if (result.cancelled) break;
    if (!sameMerchant()) {
      // With fewer than 10 lines left, S moves to a fresh page without a header.
      if (v.get(v.nMaxL) - v.get(v.nLine) < 10) breakWithoutHeader(v);
      REPMAKE('S');
      if (proDet) {
        rt_.workspace().select(proDet->number());
        const std::string merchant = run_.cmCheck.asText();
        rt_.guard("PRODET", [&] { return proDet->seek(merchant); }, false);
        // The PRODET rows of the merchant are read in order from the seek, and each is printed as
        // a C section, with a headerless break whenever the page is full.
        while (!proDet->eof() && proDet->get("CODE").asText() == merchant) {
          if (v.get(v.nLine) >= v.get(v.nMaxL)) breakWithoutHeader(v);
          positionProduct("PRODET");
          REPMAKE('C');
          proDet->skip(1);
        }
      }
      REPMAKE('T');
      rt_.workspace().select(detail.number());
      // nPgNo is set to 0 so that the next startPage raises it to 1 for the next merchant.
      v.set(v.nPgNo, 0);
      v.set(v.nSum, 0);
      v.set(v.nItem, 0);
      EngineVariables::clear(v.cDet);
      EngineVariables::clear(v.cSum);
    }
    // Each pass ends its page here, so the next startPage begins a new surface page.
    pageOpen_ = false;
  }
  pageOpen_ = false;
  result.pages = pagesBegun_;
  vars_ = nullptr;
  return result;
}

void registerReportFunctions(xbase::Runtime& rt) {
  xbase::defineFunction(rt, "REPLINE", [](xbase::FunctionArgs& a) {
    const double n = a.number(0);
    // REPLINE(n) adds n to NLINE only when that variable exists as a number, and returns an empty
    // text, so it can sit inside a printed expression.
    if (Value* line = a.rt().vars().find("NLINE"); line && line->type() == Value::Type::Number)
      *line = Value::number(line->asNumber() + n);
    return Value::text("");
  });
}

}  // namespace reports
