/*
 * Registers the program's functions with the runtime as lambdas; those that show messages or play
 * sounds capture the services by reference. Sound cues go through playCue, which checks CSYSSOUND,
 * builds the path with soundCuePath and hands it to the player in the mode the caller asked for.
 * Numeric results carry a decimal count for display, taken from the arguments (XROUND, SPLIT) or
 * kept at 2 or more (STANG, DISC).
 */
#include "common/program_functions.h"
#include "common/globals.h"

#include <algorithm>

#include "common/amount_text.h"
#include "common/calendar.h"
#include "common/number_helpers.h"
#include "common/thai_text.h"
#include "platform/file.h"
#include "xbase/function_args.h"

namespace common {

using xbase::FunctionArgs;
using xbase::Value;

namespace {

// Plays a cue when sound is on and its file exists; mode as TSOUND takes it.
void playCue(xbase::Runtime& rt, ProgramServices& s, double number, const Value& mode, const std::string& prefix) {
  if (!globalYes(rt, "CSYSSOUND")) return;
  std::string path = soundCuePath(rt, s, number, prefix);
  if (!platform::isFile(path)) return;
  // A non-numeric mode plays in the background and 0 waits for the end; any other number plays in
  // the background and is passed on as flags when within 1 to 65535, otherwise as 0.
  if (mode.type() != Value::Type::Number) {
    s.sound.play(path, platform::Sound::Mode::Async);
  } else if (mode.asNumber() == 0) {
    s.sound.play(path, platform::Sound::Mode::Sync);
  } else {
    const double flags = mode.asNumber();
    s.sound.play(path, platform::Sound::Mode::Async, flags > 0 && flags < 65536 ? static_cast<int>(flags) : 0);
  }
}

}  // namespace

std::string soundCuePath(xbase::Runtime& rt, const ProgramServices& services, double number,
                         const std::string& prefix) {
  std::string folder = globalText(rt, "CDRV1");
  while (!folder.empty() && folder.back() == ' ') folder.pop_back();
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  std::string name = prefix + zeroPadded(number, 2) + ".wav";
  // A prefix that makes the name more than a plain file name gives an empty path, which isFile
  // rejects, so nothing plays.
  if (!platform::isPlainFileName(name)) return {};
  return platform::resolveNoCase(platform::toHostPath(folder + "sounds\\" + name, services.paths));
}

void registerProgramFunctions(xbase::Runtime& rt, ProgramServices& s) {
  using xbase::defineFunction;
  defineFunction(rt, "BAHT", [](FunctionArgs& a) { return Value::text(bahtText(a.number(0))); });
  defineFunction(rt, "XROUND", [](FunctionArgs& a) {
    // Decimals are clamped to -15..15; a negative count is passed to xround as it is, and the
    // result then shows 0 decimals.
    int dec = static_cast<int>(std::clamp(a.whole(1), -15LL, 15LL));
    // CDECCOR is read on each call, so a change to the global takes effect at once.
    return Value::number(xround(a.number(0), dec, globalYes(a.rt(), "CDECCOR")), -1, dec > 0 ? dec : 0);
  });
  defineFunction(rt, "STANG", [](FunctionArgs& a) {
    const Value& v = a.require(0, Value::Type::Number);
    // The result keeps the argument's decimal count, but never fewer than 2.
    return Value::number(stang(v.asNumber()), -1, std::max(2, v.decimals()));
  });
  defineFunction(rt, "ZERO", [](FunctionArgs& a) {
    return Value::text(zeroPadded(a.number(0), static_cast<int>(a.length(1))));
  });
  defineFunction(rt, "SPLIT", [](FunctionArgs& a) {
    const std::string& text = a.text(0);
    // The field number is clamped to -1..1000000 before splitField sees it.
    long n = static_cast<long>(std::clamp(a.whole(1), -1LL, 1000000LL));
    char sep = ',';
    // Only the first character of a non-empty third argument is the separator; otherwise it is a
    // comma.
    if (a.given(2) && !a.text(2).empty()) sep = a.text(2)[0];
    bool numeric = true;
    if (a.given(3)) {
      const std::string& mode = a.text(3);
      // Without a fourth argument the field comes back as a number; with one, only a mode starting
      // with N or n gives a number, and anything else, even an empty mode, gives the text.
      numeric = !mode.empty() && (mode[0] == 'N' || mode[0] == 'n');
    }
    std::string field = splitField(text, n, sep);
    if (!numeric) return Value::text(std::move(field));
    int dec = 0;
    double v = splitNumber(field, &dec);
    // The decimal count splitNumber found in the field becomes the result's display decimals.
    return Value::number(v, -1, dec);
  });
  defineFunction(rt, "EQCHECK", [&s](FunctionArgs& a) {
    const bool generous = globalYes(a.rt(), "CDECCOR");
    // Both amounts are rounded to 2 decimals by the CDECCOR rule before they are compared.
    double x = xround(a.number(1), 2, generous), y = xround(a.number(2), 2, generous);
    bool silent = a.given(3) && a.logical(3);
    // With a true fourth argument a mismatch shows nothing and the result is true; otherwise the
    // first argument is shown as the message and the result is false.
    if (x != y && !silent) {
      s.ui.message(a.text(0), thai("  ส่วนตรวจสอบความถูกต้อง"));
      return Value::logical(false);
    }
    return Value::logical(true);
  });
  defineFunction(rt, "CODCHK", [&s](FunctionArgs& a) {
    const std::string& oldKey = a.text(0);
    const std::string& newKey = a.text(1);
    long long order = a.wholeOr(2, 1);
    // An unchanged key needs no search, so it is accepted even when no table is open.
    if (oldKey == newKey) return Value::logical(true);
    xbase::WorkArea& area = a.rt().workspace().current();
    if (!area.isOpen() || order < 1 || order > area.orderCount()) a.fail();
    // The seek moves the record pointer, so the current record is saved and returned to
    // afterwards.
    const uint32_t saved = area.recNo();
    area.setOrder(static_cast<int>(order));
    bool found = area.seek(newKey);
    // The area is left on order 1, whatever order it had before the call.
    area.setOrder(1);
    area.goTo(saved);
    if (found) {
      s.ui.alert(thai("รหัสนี้มีในตารางข้อมูลแล้ว !"), thai("คำเตือน"));
      return Value::logical(false);
    }
    return Value::logical(true);
  });
  defineFunction(rt, "TSOUND", [&s](FunctionArgs& a) {
    // The third argument replaces "TSound" as the file name prefix; for example, cue 5 plays
    // TSound05.wav.
    std::string prefix = a.given(2) ? a.text(2) : std::string("TSound");
    playCue(a.rt(), s, a.number(0), a.at(1), prefix);
    return Value::logical(true);
  });
  defineFunction(rt, "NSOUND", [&s](FunctionArgs& a) {
    double amount = a.number(0);
    double mode = a.numberOr(1, 0);
    // The screen is refreshed before the cues, which can take a while because they are played one
    // after another.
    s.ui.refresh();
    // Each spoken part is played with mode 0, so it is heard to its end before the next one
    // starts; a second argument of 0 reaches spokenNumber as true.
    for (int file : spokenNumber(amount, mode == 0)) playCue(a.rt(), s, file, Value::number(0), "Number");
    return Value();
  });
  // True gives 255 and false gives 0, both with no decimals.
  defineFunction(rt, "SELCOLOR", [](FunctionArgs& a) { return Value::number(a.logical(0) ? 255 : 0, -1, 0); });
  defineFunction(rt, "DISC", [](FunctionArgs& a) {
    const Value& amount = a.require(0, Value::Type::Number);
    double d = discount(amount.asNumber(), a.text(1), globalYes(a.rt(), "CDISCFIX"), globalYes(a.rt(), "CDECCOR"));
    // The discount shows the amount's decimals, at least 2; CDISCFIX and CDECCOR are read on each
    // call.
    return Value::number(d, -1, std::max(2, amount.decimals()));
  });
  // The month number is clamped to 0..13 before monthName sees it.
  defineFunction(rt, "MONTHNAME", [](FunctionArgs& a) { return Value::text(monthName(static_cast<int>(std::clamp(a.whole(0), 0LL, 13LL)))); });
  defineFunction(rt, "BCYEAR", [](FunctionArgs& a) { return Value::text(buddhistDate(a.date(0))); });
  defineFunction(rt, "FIRSTDAY", [](FunctionArgs& a) { return Value::date(firstDay(a.date(0))); });
  defineFunction(rt, "LASTDAY", [](FunctionArgs& a) { return Value::date(lastDay(a.date(0))); });
}

}  // namespace common
