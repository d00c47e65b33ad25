/*
 * Simulates the line between two sides as a machine driven by written, step and letGo calls that
 * carry the caller's clock. Nothing is sent directly: each side's output is queued in held_ with a
 * due time, and take hands over what is due. On the modem medium, a side's bytes go to command
 * parsing or, in data mode, through passToward to the other side. step advances dialling, ringing,
 * the delayed answer and the "+++" escape. passToward counts lines per direction in streams_ and
 * applies the configured fault, which strike lets fire once.
 */
#include "transfer/line_emulator.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace transfer {

namespace {

struct FaultName {
  const char* name;
  LineFault fault;
};
// The table lineFault searches. "none" reads here as well, though lineFaultNames does not list it.
constexpr FaultName kFaults[] = {{"none", LineFault::None},         {"corrupt", LineFault::Corrupt},
                                 {"drop-line", LineFault::DropLine}, {"drop-ok", LineFault::DropOk},
                                 {"late-ok", LineFault::LateOk},     {"delay", LineFault::Delay},
                                 {"carrier", LineFault::Carrier},    {"silence", LineFault::Silence},
                                 {"busy", LineFault::Busy},          {"no-answer", LineFault::NoAnswer},
                                 {"no-carrier", LineFault::NoCarrier}};

int scaledMs(int ms, double factor) { return std::max(1, static_cast<int>(ms * factor + 0.5)); }

}  // namespace

std::optional<LineFault> lineFault(std::string_view name) {
  for (const FaultName& f : kFaults)
    if (name == f.name) return f.fault;
  return std::nullopt;
}

const char* lineFaultNames() {
  return "corrupt|drop-line|drop-ok|late-ok|delay|carrier|silence|busy|no-answer|no-carrier";
}

EmulatorTiming EmulatorTiming::scaled(double factor) const {
  EmulatorTiming t;
  t.answerMs = scaledMs(answerMs, factor);
  t.ringMs = scaledMs(ringMs, factor);
  t.noAnswerMs = scaledMs(noAnswerMs, factor);
  t.guardMs = scaledMs(guardMs, factor);
  t.holdMs = scaledMs(holdMs, factor);
  return t;
}

LineEmulator::LineEmulator(LineMedium medium, LineFault fault, unsigned seed, const EmulatorTiming& timing)
    : medium_(medium), fault_(fault), timing_(timing), random_(seed) {
  // Both places come from the seeded generator alone, so one seed always picks the same line (1 to
  // 3) and byte column (2 to 13, counted from 0).
  faultLine_ = 1 + static_cast<int>(random_() % 3);
  faultColumn_ = 2 + static_cast<int>(random_() % 12);
}

void LineEmulator::written(int side, std::string_view bytes, int64_t nowMs) {
  if (bytes.empty()) return;
  if (medium_ == LineMedium::Cable) {
    // The client plays the modems on the cable: its "RING" begins the call.
    if (caller_ < 0 && bytes.find("RING") != std::string_view::npos) {
      caller_ = side;
      call_ = Call::Connected;
      streams_[0] = streams_[1] = Stream{};
      streams_[side].counting = false;
      event(std::string(1, name(side)) + " rings: the caller");
    }
    passToward(1 - side, bytes, nowMs);
    if (side == caller_ && bytes.find("CONNECT") != std::string_view::npos) streams_[side].counting = true;
    return;
  }
  // Stepping first lets a finished escape or a due connection change the mode before these bytes
  // are sorted.
  step(nowMs);
  if (modems_[side].mode == Mode::Data) dataBytes(side, bytes, nowMs);
  else commandBytes(side, bytes, nowMs);
}

void LineEmulator::commandBytes(int side, std::string_view bytes, int64_t now) {
  Modem& m = modems_[side];
  for (const char c : bytes) {
    if (c == '\r') {
      // The buffer is emptied before acting, so a command that changes state starts the next line
      // fresh.
      const std::string line = std::exchange(m.command, {});
      command(side, line, now);
      // After "ATO" the loop stops, so bytes following the CR in the same write reach neither the
      // commands nor the line.
      if (m.mode == Mode::Data) return;  // "ATO": what follows is data again
    } else if (m.command.size() < 80) {
      m.command += c;
    }
  }
}

void LineEmulator::command(int side, const std::string& line, int64_t now) {
  // What was typed before the command ("+++", a line end) is not part of it.
  const size_t from = line.find_first_not_of("+ \t\n");
  if (from == std::string::npos) return;
  std::string text;
  for (size_t i = from; i < line.size(); ++i)
    if (line[i] != ' ') text += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
  if (text.rfind("AT", 0) != 0) return;
  event(std::string(1, name(side)) + ": " + text);
  const std::string rest = text.substr(2);
  // The caller, either side once connected, or a side in online commands is in the call. A callee
  // that is only being rung is not, so its "ATH" leaves the dial going.
  const bool inCall = call_ != Call::Idle && (side == caller_ || call_ == Call::Connected ||
                                              modems_[side].mode == Mode::OnlineCommand);
  if (rest.rfind("Z", 0) == 0 || rest == "H" || rest == "H0") {
    if (inCall) endCall(side, now, true);
    modems_[side].mode = Mode::Command;
    answer(side, "OK", now);
  } else if (rest == "A") {
    // Only a ring that reached the side can be answered.
    if (call_ == Call::Ringing && !silentRings_ && side != caller_ && connectAt_ < 0) {
      connectAt_ = now + timing_.answerMs;
      refuseAnswer_ = strike(LineFault::NoCarrier);
    } else {
      answer(side, "NO CARRIER", now);
    }
  } else if (rest.rfind("D", 0) == 0) {
    std::string number = rest.substr(1);
    // A tone or pulse letter is dropped, so "ATDT" alone is answered "ERROR".
    if (!number.empty() && (number[0] == 'T' || number[0] == 'P')) number.erase(0, 1);
    if (number.empty()) {
      answer(side, "ERROR", now);
    } else if (call_ != Call::Idle) {
      answer(side, "BUSY", now, timing_.answerMs);
    } else if (strike(LineFault::Busy)) {
      event("fault busy: the dial is answered busy");
      answer(side, "BUSY", now, timing_.answerMs);
    } else {
      // callSince_ starts the no-answer limit, and the first ring is due answerMs later. The
      // no-answer fault silences every ring, and a silent ring cannot be answered.
      call_ = Call::Dialling;
      caller_ = side;
      callSince_ = now;
      nextRing_ = now + timing_.answerMs;
      connectAt_ = -1;
      silentRings_ = strike(LineFault::NoAnswer);
    }
  } else if (rest == "O" && modems_[side].mode == Mode::OnlineCommand) {
    modems_[side].mode = Mode::Data;
    modems_[side].lastByteAt = now;
    answer(side, "CONNECT 9600", now);
  } else {
    answer(side, "OK", now);
  }
}

void LineEmulator::dataBytes(int side, std::string_view bytes, int64_t now) {
  Modem& m = modems_[side];
  for (const char c : bytes) {
    // A '+' starts an escape only after a guard-time pause, or as the first byte ever. The second
    // and third '+' must follow with no other byte between, and a fourth '+' or any other byte
    // resets the count to 0.
    const bool pausedBefore = m.lastByteAt < 0 || now - m.lastByteAt >= timing_.guardMs;
    if (c == '+' && m.pluses < 3 && (m.pluses > 0 || pausedBefore)) {
      ++m.pluses;
      m.plusAt = now;
    } else {
      m.pluses = 0;
    }
    m.lastByteAt = now;
  }
  // The '+' bytes also reach the other side; the mode changes only in step, once the trailing
  // pause has passed.
  passToward(1 - side, bytes, now);
}

void LineEmulator::passToward(int to, std::string_view bytes, int64_t now) {
  // cut_ discards everything until endCall clears it.
  if (cut_) return;
  // A modem in commands or online commands does not hear the line.
  if (medium_ == LineMedium::Modem && modems_[to].mode != Mode::Data) return;  // not listening to the line
  Stream& s = streams_[to];
  // Uncounted bytes pass untouched, and no fault can strike them.
  if (!s.counting) {
    deliver(to, std::string(bytes), now);
    return;
  }
  const bool towardCaller = to == caller_;
  std::string now_, later;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    // Each line start resets the per-line flags and weighs the fault. Toward the caller, the
    // target is line faultLine_. In the other direction, the target is the faultLine_-th line that
    // begins "OK" within this write.
    if (s.column == 0) {
      s.dropping = s.holding = false;
      const int line = s.lines + 1;
      if (towardCaller && line == faultLine_) {
        if (strike(LineFault::DropLine)) {
          s.dropping = true;
          event("fault drop-line: line " + std::to_string(line) + " to " + name(to) + " dropped");
        } else if (strike(LineFault::Delay)) {
          s.holding = true;
          event("fault delay: line " + std::to_string(line) + " to " + name(to) + " held back");
        } else if (strike(LineFault::Silence)) {
          // The bytes gathered before this line are still delivered below; the rest of the write
          // is lost.
          cut_ = true;
          event("fault silence: the line is silent from line " + std::to_string(line) + " until the call ends");
          break;
        } else if (strike(LineFault::Carrier)) {
          event("fault carrier: the carrier is lost at line " + std::to_string(line));
          // On the modem medium, bytes gathered so far still arrive, then the call ends. endCall
          // tells the other side "NO CARRIER" and this side is told as well.
          if (medium_ == LineMedium::Modem) {
            deliver(to, now_, now);
            if (!later.empty()) deliver(to, later, now + timing_.holdMs);
            endCall(to, now, true);
            answer(to, "NO CARRIER", now);
            return;
          }
          cut_ = true;
          break;
        }
      }
      if (!towardCaller && bytes.substr(i, 2) == "OK" && ++s.acknowledgements == faultLine_) {
        if (strike(LineFault::DropOk)) {
          s.dropping = true;
          event("fault drop-ok: acknowledgement " + std::to_string(faultLine_) + " to " + name(to) + " dropped");
        } else if (strike(LineFault::LateOk)) {
          s.holding = true;
          event("fault late-ok: acknowledgement " + std::to_string(faultLine_) + " to " + name(to) + " held back");
        }
      }
    }
    if (towardCaller && s.lines + 1 == faultLine_ && s.column == faultColumn_ && c != '\r' && c != '\n' &&
        strike(LineFault::Corrupt)) {
      // Flips the lowest bit ('A', 0x41, becomes '@', 0x40) and never touches CR or LF, so the
      // line keeps its length and framing.
      c = static_cast<char>(c ^ 0x01);
      event("fault corrupt: line " + std::to_string(faultLine_) + " to " + name(to) + ", byte " +
            std::to_string(faultColumn_ + 1) + " changed");
    }
    // Dropped bytes vanish. Held bytes go to later, which arrives holdMs after the rest.
    if (!s.dropping) (s.holding ? later : now_) += c;
    ++s.column;
    if (c == '\n') {
      ++s.lines;
      s.column = 0;
    }
  }
  // deliver raises later times to the last held one, so bytes written afterwards queue behind held
  // bytes.
  deliver(to, now_, now);
  if (!later.empty()) deliver(to, later, now + timing_.holdMs);
}

void LineEmulator::step(int64_t nowMs) {
  if (medium_ == LineMedium::Cable) return;
  for (int side = 0; side < 2; ++side) {
    Modem& m = modems_[side];
    // The escape completes only once guardMs has passed since the third '+'; any other byte before
    // then would have reset the count.
    if (m.mode == Mode::Data && m.pluses == 3 && nowMs - m.plusAt >= timing_.guardMs) {
      m.pluses = 0;
      m.mode = Mode::OnlineCommand;
      event(std::string(1, name(side)) + ": +++ (commands, the call held)");
      answer(side, "OK", nowMs);
    }
  }
  if (call_ == Call::Dialling || call_ == Call::Ringing) {
    const int callee = 1 - caller_;
    if (connectAt_ >= 0 && nowMs >= connectAt_) {
      connectAt_ = -1;
      // The answered call fails: both sides are told "NO CARRIER" and the line goes idle.
      if (refuseAnswer_) {
        event("fault no-carrier: the answered call fails");
        answer(caller_, "NO CARRIER", nowMs);
        answer(callee, "NO CARRIER", nowMs);
        call_ = Call::Idle;
        caller_ = -1;
        return;
      }
      call_ = Call::Connected;
      // Line counts start from the connection. lastByteAt = now means a '+' sent right after
      // "CONNECT" does not count as following a pause.
      streams_[0] = streams_[1] = Stream{};
      for (Modem& m : modems_) {
        m.mode = Mode::Data;
        m.pluses = 0;
        m.lastByteAt = nowMs;
      }
      event("connected");
      answer(caller_, "CONNECT 9600", nowMs);
      answer(callee, "CONNECT 9600", nowMs);
      return;
    }
    // The limit runs from the dial, and only while no answer is pending.
    if (connectAt_ < 0 && nowMs - callSince_ >= timing_.noAnswerMs) {
      event(silentRings_ ? "fault no-answer: the call is not answered" : "the call is not answered");
      answer(caller_, "NO ANSWER", nowMs);
      call_ = Call::Idle;
      caller_ = -1;
      return;
    }
    // Rings are due every ringMs after the first. With the defaults they come at 1.5 s, 4.5 s, 7.5
    // s and so on until 30 s.
    if (connectAt_ < 0 && nowMs >= nextRing_) {
      call_ = Call::Ringing;
      nextRing_ += timing_.ringMs;
      if (!silentRings_) answer(callee, "RING", nowMs);
    }
  }
}

std::string LineEmulator::take(int side, int64_t nowMs) {
  std::string out;
  std::deque<Held>& queue = held_[side];
  // deliver keeps the queue ordered by time, so the first entry not yet due ends the search.
  while (!queue.empty() && queue.front().at <= nowMs) {
    out += queue.front().bytes;
    queue.pop_front();
  }
  return out;
}

std::vector<std::string> LineEmulator::takeEvents() { return std::exchange(events_, {}); }

// On the cable, letting go ends the call without telling the other side. A modem ends a call it is
// in, then returns to commands with an empty buffer.
void LineEmulator::letGo(int side, int64_t nowMs) {
  if (medium_ == LineMedium::Cable) {
    if (caller_ >= 0) event(std::string(1, name(side)) + " lets go of the cable");
    endCall(side, nowMs, false);
    return;
  }
  const bool inCall = call_ != Call::Idle && (side == caller_ || call_ == Call::Connected);
  if (inCall) {
    event(std::string(1, name(side)) + " lets go of the line");
    endCall(side, nowMs, true);
  }
  modems_[side] = Modem{};
}

void LineEmulator::answer(int side, const std::string& word, int64_t now, int64_t delayMs) {
  // CR LF surrounds the word as a modem answers. A delay, such as answerMs for "BUSY", puts it in
  // the queue for later.
  deliver(side, "\r\n" + word + "\r\n", now + delayMs);
}

void LineEmulator::deliver(int side, std::string bytes, int64_t at) {
  if (bytes.empty()) return;
  // Because the queue stays sorted by time, take can stop at its first entry that is not yet due.
  std::deque<Held>& queue = held_[side];
  // The line keeps the order of what it carries: nothing overtakes bytes held back.
  if (!queue.empty()) at = std::max(at, queue.back().at);
  queue.push_back({at, std::move(bytes)});
}

void LineEmulator::endCall(int side, int64_t now, bool tellOther) {
  const int other = 1 - side;
  // Modems reset, and the other side is told, only for a connected call on the modem medium.
  // Clearing cut_ lets the next call carry bytes.
  if (medium_ == LineMedium::Modem && call_ == Call::Connected) {
    if (tellOther && modems_[other].mode != Mode::Command) answer(other, "NO CARRIER", now);
    for (Modem& m : modems_) {
      m.mode = Mode::Command;
      m.pluses = 0;
    }
  }
  call_ = Call::Idle;
  caller_ = -1;
  connectAt_ = -1;
  cut_ = false;
}

bool LineEmulator::strike(LineFault fault) {
  // struck_ is never cleared, so the fault strikes at most once over the emulator's life, even
  // across calls.
  if (fault_ != fault || struck_) return false;
  struck_ = true;
  return true;
}

void LineEmulator::event(std::string text) { events_.push_back(std::move(text)); }

}  // namespace transfer
