/*
 * Implements the server's call machine, stepped by TRANCHK. Each step reads up to 16 blocks from
 * the port into a LineSplitter and feeds each complete line to line(), which dispatches on state_;
 * it then checks the current state's limit. request() asks the handler how to answer, and served
 * frames go out one at a time through sendNextFrame. A call returns to WaitingForCall only through
 * endCall, which is also reached when any write in send() fails; endCall counts the call as ended
 * and resets the line state.
 */
#include "transfer/server_poll.h"

#include <algorithm>

#include "common/thai_text.h"
#include "common/trim.h"
#include "transfer/acknowledgement.h"
#include "transfer/frame_layout.h"
#include "transfer/frame_reader.h"
#include "transfer/modem_answer.h"

namespace transfer {

namespace {

// With 16 reads per step, at most 16 × 1024 bytes are taken in one step.
constexpr size_t kReadSize = 1024;
// Reads in one step at most: a line that never pauses cannot hold the window.
constexpr int kReadsPerStep = 16;
constexpr const char* kLineEnd = "\r\n";

}  // namespace

std::string waitingForCallText() { return common::thai("รอการติดต่อจากเครื่องลูกข่าย"); }

ServerPoll::ServerPoll(platform::SerialPort& port, const platform::Clock& clock, RequestHandler handler,
                       const TransferTiming& timing)
    : port_(port),
      clock_(clock),
      handler_(std::move(handler)),
      timing_(timing),
      splitter_(static_cast<size_t>(std::max(longestFrame(), kRequestColumns)), kLineEnd),
      status_(waitingForCallText()) {}

bool ServerPoll::start() { return send("ATS0=0\r"); }

void ServerPoll::TRANCHK() {
  const int64_t now = clock_.monotonicMs();
  // An unfinished line older than staleTextMs is dropped, so bytes with no CR LF cannot prefix the
  // next line; e.g. with staleTextMs 2000, text begun at 0 is cleared at the first step after
  // 2000.
  if (partialSince_ >= 0 && now - partialSince_ > timing_.staleTextMs) {
    splitter_.clear();
    partialSince_ = -1;
  }
  char buffer[kReadSize];
  for (int i = 0; i < kReadsPerStep; ++i) {
    const size_t n = port_.read(buffer, sizeof buffer);
    if (n == 0) break;
    splitter_.push(std::string_view(buffer, n));
    while (std::optional<ReceivedText> received = splitter_.next()) {
      // Every complete line counts as activity for the answering limit below.
      lastLineAt_ = now;
      line(received->text);
    }
    // The age of an unfinished line is measured from when one first remained after a read.
    if (!splitter_.hasPartialLine()) partialSince_ = -1;
    else if (partialSince_ < 0) partialSince_ = now;
  }
  port_.takeErrors();

  switch (state_) {
    case State::WaitingForCall: break;
    case State::Answering:
      // Answering ends at the overall limit, or when no line has come for answerLineMs since the
      // later of the last line and entering the state; e.g. entered at 1000, last line at 1500,
      // answerLineMs 3000: ends at 4500.
      if (now >= deadline_ || now - std::max(lastLineAt_, stateSince_) >= timing_.answerLineMs)
        endCall(CallEnd::NoConnection);
      break;
    case State::AwaitingRequest:
      if (now >= deadline_) endCall(CallEnd::NoConnection);
      break;
    case State::AwaitingAcknowledgement:
      if (now < deadline_) break;
      // Each resend restarts the acknowledgement limit until sendings_ reaches timing_.sendings;
      // with 5, that is the first send plus four resends, then NotAcknowledged.
      if (sendings_ >= timing_.sendings) {
        endCall(CallEnd::NotAcknowledged);
      } else if (send(frame_ + kLineEnd)) {
        ++sendings_;
        deadline_ = now + timing_.acknowledgeMs;
      }
      break;
  }
}

void ServerPoll::line(const std::string& text) {
  switch (state_) {
    case State::WaitingForCall:
      if (modemAnswer(text) == ModemAnswer::Ring) {
        status_ = common::thai("เริ่มการติดต่อ");
        // The call is counted as begun before ATA is written; a failed write ends it through send,
        // so both counts grow.
        ++begun_;
        if (send("ATA\r")) enter(State::Answering, timing_.answerMs);
      }
      break;
    case State::Answering:
      switch (modemAnswer(text)) {
        case ModemAnswer::Connect:
          status_ = common::thai("ต่อเชื่อมสัญญาณ");
          enter(State::AwaitingRequest, timing_.requestMs);
          break;
        case ModemAnswer::Ended: endCall(CallEnd::NoConnection); break;
        default: break;
      }
      break;
    case State::AwaitingRequest: request(text); break;
    case State::AwaitingAcknowledgement:
      if (acknowledges(text, frame_)) {
        ++acknowledged_;
        sendNextFrame();
      }
      break;
  }
}

void ServerPoll::request(const std::string& text) {
  const RequestReading reading = readRequest(text);
  if (!reading.ok()) {
    send(std::string(kReadError) + kLineEnd);
    endCall(CallEnd::ReadError, reading.fault);
    return;
  }
  Service service = handler_(reading.request);
  switch (service.answer) {
    case Service::Answer::ReadError:
      send(std::string(kReadError) + kLineEnd);
      endCall(CallEnd::ReadError, service.fault);
      return;
    case Service::Answer::IncorrectPassword:
      send(std::string(kIncorrectPassword) + kLineEnd);
      endCall(CallEnd::IncorrectPassword);
      return;
    case Service::Answer::Serve: break;
  }
  // The trimmed code is kept for the status text of each frame.
  code_ = common::trimmed(reading.request.code);
  frames_ = std::move(service.frames);
  // The counters restart for each request, so framesAcknowledged reports the current call.
  sent_ = acknowledged_ = 0;
  sendNextFrame();
}

void ServerPoll::sendNextFrame() {
  // With no frame source, a default Next is End, so the call completes at once.
  const FrameSource::Next next = frames_ ? frames_->next() : FrameSource::Next{};
  switch (next.kind) {
    case FrameSource::Next::Kind::End:
      // The call ends Completed only if the line was written; otherwise send has already ended it
      // as LineFailed.
      if (send(std::string(kCompleted) + kLineEnd)) endCall(CallEnd::Completed);
      return;
    case FrameSource::Next::Kind::Fault:
      send(std::string(kReadError) + kLineEnd);
      endCall(CallEnd::ReadError, next.text);
      return;
    case FrameSource::Next::Kind::Frame: break;
  }
  frame_ = next.text;
  ++sent_;
  // E.g. code "A001", a frame whose kind columns read "1", the third frame sent: the status ends
  // "A001", then "1-3".
  status_ = common::thai("ส่งข้อมูล ") + code_ + common::thai(" ระบบ ") + common::trimmed(frame_.substr(0, kKindColumns)) +
            "-" + std::to_string(sent_);
  // A failed write has already ended the call in send, so no state is entered.
  if (!send(frame_ + kLineEnd)) return;
  // This first send counts toward the limit of sendings.
  sendings_ = 1;
  enter(State::AwaitingAcknowledgement, timing_.acknowledgeMs);
}

bool ServerPoll::send(const std::string& text) {
  if (port_.write(text.data(), text.size())) return true;
  endCall(CallEnd::LineFailed);
  return false;
}

void ServerPoll::endCall(CallEnd end, std::string fault) {
  lastEnd_ = end;
  lastFault_ = std::move(fault);
  ++ended_;
  frames_.reset();
  frame_.clear();
  splitter_.clear();
  partialSince_ = -1;
  state_ = State::WaitingForCall;
  status_ = waitingForCallText();
}

// The limit is measured from entering the state: entered at 1000 with limitMs 30000, the deadline
// is 31000.
void ServerPoll::enter(State state, int limitMs) {
  state_ = state;
  stateSince_ = clock_.monotonicMs();
  deadline_ = stateSince_ + limitMs;
}

}  // namespace transfer
