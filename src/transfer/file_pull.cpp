/*
 * Runs one client call as a state machine that GETDATA steps. FILEPULL clears the counters and
 * sends the first command. Each step reads what has arrived, splits it into lines and hands each
 * line to handshakeLine or receivedLine, then acts on the deadline of the current state. Every
 * change of state goes through enter, which sets a deadline from the timing. Every end goes
 * through stopReceiving or noConnection into hangUp, which records the end and either finishes at
 * once on the cable or works through the modem's hang-up commands.
 */
#include "transfer/file_pull.h"

#include <algorithm>

#include "common/thai_text.h"
#include "transfer/acknowledgement.h"
#include "transfer/frame_layout.h"
#include "transfer/modem_answer.h"
#include "transfer/request_line.h"

namespace transfer {

namespace {

constexpr size_t kReadSize = 1024;
// Reads in one step at most: a line that never pauses cannot hold the window.
constexpr int kReadsPerStep = 16;
// Ends the server's lines and every line this side sends, except the modem commands, which end in
// a bare CR.
constexpr const char* kLineEnd = "\r\n";
// A modem's answer or command is short; a longer line is noise and is not kept.
constexpr size_t kLongestCommand = 80;

// Said after a pull that ended before the server's "<< COMPLETED >>": the spool is not merged.
std::string nothingMerged() { return common::thai(" ไม่ได้รวมข้อมูล"); }

}  // namespace

// commands_ keeps modem lines of up to 80 characters, split at CR. frames_ is limited to the
// longest frame of any kind, split at CR LF, so a longer line arrives marked overlong and
// readReceived counts it as a checksum failure.
FilePull::FilePull(platform::SerialPort& port, const platform::Clock& clock, PullRequest request, PullSpool& spool,
                   const TransferTiming& timing)
    : port_(port),
      clock_(clock),
      request_(std::move(request)),
      spool_(spool),
      timing_(timing),
      commands_(kLongestCommand, "\r"),
      frames_(static_cast<size_t>(longestFrame()), kLineEnd) {}

// Clears end, message and counters so the object can be run again. If the first send fails, send
// has already ended the pull, so the state is Done on the cable or HangingUp on the modem.
void FilePull::FILEPULL() {
  end_ = PullEnd::None;
  message_.clear();
  received_ = failures_ = 0;
  if (modem()) {
    if (send("ATZ\r")) enter(State::Resetting, timing_.modemCommandMs);
  } else if (send(std::string("RING") + kLineEnd)) {
    enter(State::CableAnswer, timing_.cableAnswerMs);
  }
}

void FilePull::GETDATA() {
  if (state_ == State::Done) return;
  const int64_t now = clock_.monotonicMs();
  char buffer[kReadSize];
  // At most kReadsPerStep reads; an empty read or the end of the pull stops the loop early.
  for (int i = 0; i < kReadsPerStep && state_ != State::Done; ++i) {
    const size_t n = port_.read(buffer, sizeof buffer);
    if (n == 0) break;
    const bool receiving = state_ == State::Receiving;
    // The splitter is chosen once for each read, from the state at that moment.
    LineSplitter& splitter = receiving ? frames_ : commands_;
    splitter.push(std::string_view(buffer, n));
    while (std::optional<ReceivedText> line = splitter.next()) {
      // Lines that arrive in Resetting, Clearing, Connected, Requesting or HangingUp are split and
      // then dropped.
      if (state_ == State::Receiving) receivedLine(*line);
      else if (state_ == State::Dialling || state_ == State::CableAnswer) handshakeLine(line->text);
      // Stops handing out lines once the pull has ended or has moved into or out of Receiving, so
      // that no line reaches the wrong handler. The next read then fills the other splitter.
      if (state_ == State::Done || state_ == State::HangingUp || (state_ == State::Receiving) != receiving) break;
    }
  }
  // The port's errors are taken only while receiving or awaiting "ATA"; in other states they are
  // left untaken.
  if (state_ == State::Receiving && port_.takeErrors() != 0) stopReceiving(PullEnd::LineLost);
  // A line that is gone before the server answered (a connection refused or closed at once)
  // is no connection; it need not wait out the limit.
  else if (state_ == State::CableAnswer && port_.takeErrors() != 0) noConnection();

  switch (state_) {
    case State::Resetting:
      if (now >= deadline_ && send("ATH\r")) enter(State::Clearing, timing_.modemCommandMs);
      break;
    case State::Clearing:
      // After "ATH" the stale modem answers are cleared and the number is dialled under two
      // limits: dialMs for the whole dial, and dialLineMs since the last modem line, which
      // handshakeLine renews.
      if (now < deadline_) break;
      status_ = common::thai("ติดต่อหมายเลข ") + request_.telephone;
      commands_.clear();
      if (send("ATDT" + request_.telephone + "\r")) {
        enter(State::Dialling, timing_.dialMs);
        lineDeadline_ = now + timing_.dialLineMs;
      }
      break;
    case State::Dialling:
      if (now >= deadline_ || now >= lineDeadline_) noConnection();
      break;
    case State::CableAnswer:
      if (now >= deadline_) noConnection();
      break;
    case State::Connected:
      // Only the modem passes through Connected: it waits connectedMs, then Requesting adds
      // requestDelayMs. The cable goes straight to Requesting.
      if (now >= deadline_) enter(State::Requesting, timing_.requestDelayMs);
      break;
    case State::Requesting:
      if (now < deadline_) break;
      // Clears leftovers so that they cannot be read as the first frame.
      frames_.clear();
      if (send(requestLine(request_.scope.code, request_.scope.first, request_.scope.last, request_.password) + kLineEnd))
        enter(State::Receiving, timing_.frameMs);
      break;
    case State::Receiving:
      // Each stored frame and each checksum failure re-enters Receiving, so the silence is counted
      // from the last line handled.
      if (now >= deadline_) stopReceiving(PullEnd::Silence);
      break;
    case State::HangingUp:
      if (now < deadline_) break;
      // Each step waits out the previous limit: hangUpMs before "+++", then modemCommandMs before
      // "ATH" and again before "ATZ". Write results are ignored, so a dead port still reaches
      // Done.
      switch (hangUpStep_++) {
        case 0: port_.write("+++", 3); enter(State::HangingUp, timing_.modemCommandMs); break;
        case 1: port_.write("ATH\r", 4); enter(State::HangingUp, timing_.modemCommandMs); break;
        default: port_.write("ATZ\r", 4); state_ = State::Done; break;
      }
      break;
    case State::Done: break;
  }
}

// On the cable, only a line containing "ATA" matters. On the modem, every line renews the line
// limit, and only a connect or an ended answer changes the state.
void FilePull::handshakeLine(const std::string& text) {
  const int64_t now = clock_.monotonicMs();
  if (state_ == State::CableAnswer) {
    if (text.find("ATA") == std::string::npos) return;
    if (send(std::string("CONNECT") + kLineEnd)) enter(State::Requesting, timing_.requestDelayMs);
    return;
  }
  lineDeadline_ = now + timing_.dialLineMs;
  switch (modemAnswer(text)) {
    case ModemAnswer::Connect:
      status_ = common::thai("เริ่มการเชื่อมต่อ : ") + request_.telephone;
      enter(State::Connected, timing_.connectedMs);
      break;
    case ModemAnswer::Ended: noConnection(); break;
    default: break;
  }
}

void FilePull::receivedLine(const ReceivedText& line) {
  const ReceivedFrame frame = readReceived(line.text, line.overlong, request_.scope);
  switch (frame.kind) {
    case ReceivedFrame::Kind::Record: {
      std::string why;
      // The frame goes into the spool before it is acknowledged. An acknowledged frame is
      // therefore always stored, and a spool failure ends the pull without an acknowledgement.
      if (!spool_.append(line.text, why)) {
        stopReceiving(PullEnd::SpoolFailed, why);
        return;
      }
      ++received_;
      status_ = common::thai("อ่านข้อมูล ") + request_.scope.code + common::thai(" ระบบ ") +
                std::to_string(frame.record.kind) + "-" + std::to_string(received_);
      // When this send fails, send has already ended the pull as LineLost.
      if (!send(acknowledgement(line.text) + kLineEnd)) return;
      // The count is reset only by an acknowledged frame. With a limit of 3, two failures followed
      // by a good frame start the count again; three failures in a row end the pull.
      failures_ = 0;
      enter(State::Receiving, timing_.frameMs);
      return;
    }
    case ReceivedFrame::Kind::ChecksumFailure:
      // The modem's word that the carrier is gone carries no checksum.
      if (modemAnswer(line.text) == ModemAnswer::Ended) {
        stopReceiving(PullEnd::LineLost);
        return;
      }
      if (++failures_ >= timing_.checksumFailures) {
        stopReceiving(PullEnd::ChecksumFailures, common::thai("การอ่านข้อมูลไม่สำเร็จ"));
        return;
      }
      enter(State::Receiving, timing_.frameMs);
      return;
    case ReceivedFrame::Kind::Status:
      // The whole line must equal kCompleted. Any other status line, the password and read-error
      // lines included, ends the pull as Refused, and only this branch completes the spool.
      if (frame.text == kCompleted) {
        std::string why;
        if (!spool_.complete(why)) {
          stopReceiving(PullEnd::SpoolFailed, why);
          return;
        }
        stopReceiving(PullEnd::Completed, "Receive:" + frame.text);
      } else {
        stopReceiving(PullEnd::Refused, "Receive:" + frame.text);
      }
      return;
    case ReceivedFrame::Kind::Fault: stopReceiving(PullEnd::FrameRefused, frame.text); return;
  }
}

// The status changes only when the pull leaves Receiving. Silence and LineLost replace any message
// they were given: for example, a frameMs of 30000 shows as 30 seconds.
void FilePull::stopReceiving(PullEnd end, std::string message) {
  if (state_ == State::Receiving) status_ = common::thai("หยุดการเชื่อมต่อ ") + request_.telephone;
  message_ = std::move(message);
  if (end == PullEnd::Silence)
    message_ = "Receive:" + common::thai(" ไม่มีข้อมูลจากเครื่องแม่ข่ายภายใน ") + std::to_string(timing_.frameMs / 1000) +
               common::thai(" วินาที") + nothingMerged();
  if (end == PullEnd::LineLost) message_ = "Receive:" + common::thai(" การติดต่อขาดหาย") + nothingMerged();
  hangUp(end);
}

// The message names the telephone number on the modem, the line on the cable, or neither when the
// cable's line has no name.
void FilePull::noConnection() {
  if (modem()) message_ = common::thai("ไม่สามารถติดต่อหมายเลข ") + request_.telephone + common::thai(" ได้");
  else if (request_.line.empty()) message_ = common::thai("ไม่สามารถติดต่อเครื่องแม่ข่ายได้");
  else message_ = common::thai("ไม่สามารถติดต่อเครื่องแม่ข่ายทาง ") + request_.line + common::thai(" ได้");
  hangUp(PullEnd::NoConnection);
}

void FilePull::hangUp(PullEnd end) {
  end_ = end;
  // Buffered input is dropped so that nothing is handled after the end.
  frames_.clear();
  commands_.clear();
  if (!modem()) {
    state_ = State::Done;
    return;
  }
  hangUpStep_ = 0;
  enter(State::HangingUp, timing_.hangUpMs);
}

void FilePull::cancel() {
  // Once the pull has ended or is hanging up, a cancel keeps the earlier end and message.
  if (state_ == State::Done || state_ == State::HangingUp) return;
  message_ = common::thai("ยกเลิกการอ่านข้อมูล") + nothingMerged();
  hangUp(PullEnd::Cancelled);
}

bool FilePull::send(const std::string& text) {
  if (port_.write(text.data(), text.size())) return true;
  // A line that fails before the other side answered never came up.
  if (state_ == State::Connected || state_ == State::Requesting || state_ == State::Receiving)
    stopReceiving(PullEnd::LineLost);
  else
    noConnection();
  return false;
}

// The deadline counts from the clock at entry. Re-entering the same state restarts its limit, as
// the hang-up steps and each received frame do.
void FilePull::enter(State state, int limitMs) {
  state_ = state;
  stateSince_ = clock_.monotonicMs();
  deadline_ = stateSince_ + limitMs;
}

}  // namespace transfer
