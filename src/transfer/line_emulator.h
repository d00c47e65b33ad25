// Two modems on a telephone line, or a null-modem cable, between two serial devices, as a machine
// fed with what each side writes and stepped by the time: it never reads, waits or sleeps, so a
// table of byte streams drives it in a test and the tool's `line emulate` puts it between two
// pseudo-terminals.
//
// Each modem takes commands ending in CR ("ATZ", "ATH", "ATS0=0", "ATDT" and a number, "ATA";
// anything else beginning with "AT" is answered "OK", a line not beginning with "AT" is ignored)
// and answers in words ("OK", "RING", "CONNECT 9600", "NO CARRIER", "BUSY", "NO ANSWER", "ERROR")
// between CR LF. A dial rings the other side until it answers with "ATA" (then both are told
// "CONNECT" and pass bytes through) or the ringing limit passes ("NO ANSWER"); an "ATA" that no
// ring reached is told "NO CARRIER"; a side that is in a
// call already is "BUSY". "+++" after and before a pause of the guard time takes the modem back to
// its commands with the call held; "ATH" there, or a side letting go of its device, ends the call
// and the other side is told "NO CARRIER". The cable passes every byte through.
//
// One seeded fault strikes once per emulator, on the lines of the call (counted from the
// connection, on the cable from the caller's "CONNECT"; the side that dialled is the caller, on
// the cable the side that sends "RING", as a client plays the modems there): a corrupted byte of
// a line to the caller, a line to the caller dropped, one of the caller's "OK" lines
// dropped or held back past the server's limit for it, a line to the caller held back, the carrier
// lost at a line (the cable: every byte lost until a side lets go), the line silent from a line on
// until the call ends; or the dial answered "BUSY", not answered, or ended "NO CARRIER" after the
// answer. Which line is struck, and which byte, follows from the seed alone.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace transfer {

enum class LineMedium { Modem, Cable };

enum class LineFault { None, Corrupt, DropLine, DropOk, LateOk, Delay, Carrier, Silence, Busy, NoAnswer, NoCarrier };

// The fault of a name ("corrupt", "drop-line", "drop-ok", "late-ok", "delay", "carrier",
// "silence", "busy", "no-answer", "no-carrier", "none"); nothing for another.
std::optional<LineFault> lineFault(std::string_view name);
// The names, for a usage line.
const char* lineFaultNames();

// The line's own times. The defaults are a telephone line's; the late "OK" and the held-back line
// outlast the server's wait for an acknowledgement (5 s) and stay within the client's wait for a
// frame (10 s).
struct EmulatorTiming {
  int answerMs = 1500;     // from the dial to the first ring, or to "BUSY"; from "ATA" to "CONNECT"
  int ringMs = 3000;       // between rings
  int noAnswerMs = 30000;  // rings unanswered before "NO ANSWER"
  int guardMs = 500;       // the pause around "+++"
  int holdMs = 6000;       // a late "OK", a held-back line

  // Every time multiplied by factor (tests run the line faster).
  EmulatorTiming scaled(double factor) const;
};

class LineEmulator {
 public:
  LineEmulator(LineMedium medium, LineFault fault, unsigned seed, const EmulatorTiming& timing = {});

  // What side 0 or 1 wrote to its device, at the time nowMs.
  void written(int side, std::string_view bytes, int64_t nowMs);
  // The side let go of its device (closed it, DTR down): a call it is in ends.
  void letGo(int side, int64_t nowMs);
  // Rings, answers, the escape after its pause, and held bytes whose time came.
  void step(int64_t nowMs);
  // The bytes due to the side's device by nowMs, taken.
  std::string take(int side, int64_t nowMs);
  // What happened since the last call, a line each ("A dials 5551234", "fault: line 3 dropped").
  std::vector<std::string> takeEvents();

  bool connected() const { return call_ == Call::Connected; }
  bool faultStruck() const { return struck_; }

 private:
  enum class Call { Idle, Dialling, Ringing, Connected };
  enum class Mode { Command, Data, OnlineCommand };
  struct Modem {
    Mode mode = Mode::Command;
    std::string command;  // the command line being typed
    int pluses = 0;       // "+" in a row after a pause, in data mode
    int64_t lastByteAt = -1;
    int64_t plusAt = 0;
  };
  struct Held {
    int64_t at;
    std::string bytes;
  };
  // The stream of one direction through the call: its lines counted, the fault's place in it.
  struct Stream {
    int lines = 0;      // complete lines passed
    int column = 0;     // bytes of the current line passed
    std::string start;  // the current line's first bytes (to know an "OK")
    bool dropping = false;  // the current line is being dropped
    bool holding = false;   // the current line is being held back
    int acknowledgements = 0;  // lines beginning with "OK" passed
    bool counting = true;      // false while the cable's handshake passes
  };

  void commandBytes(int side, std::string_view bytes, int64_t now);
  void command(int side, const std::string& line, int64_t now);
  void dataBytes(int side, std::string_view bytes, int64_t now);
  void passToward(int side, std::string_view bytes, int64_t now);
  void answer(int side, const std::string& word, int64_t now, int64_t delayMs = 0);
  void deliver(int side, std::string bytes, int64_t at);
  void endCall(int side, int64_t now, bool tellOther);
  bool strike(LineFault fault);
  void event(std::string text);
  static char name(int side) { return side == 0 ? 'A' : 'B'; }

  LineMedium medium_;
  LineFault fault_;
  EmulatorTiming timing_;
  std::mt19937 random_;
  int faultLine_ = 1;     // the line of the call the fault strikes, from 1
  int faultColumn_ = 2;   // the byte a corruption changes
  bool struck_ = false;
  bool cut_ = false;      // the carrier is lost or the line silent until the call ends

  Modem modems_[2];
  Stream streams_[2];  // by the side the bytes go to
  std::deque<Held> held_[2];
  Call call_ = Call::Idle;
  int caller_ = -1;
  int64_t callSince_ = 0;
  int64_t nextRing_ = 0;
  int64_t connectAt_ = -1;  // when the answered call connects
  bool refuseAnswer_ = false;  // the answered call ends "NO CARRIER"
  bool silentRings_ = false;   // the rings do not reach the called side
  std::vector<std::string> events_;
};

}  // namespace transfer
