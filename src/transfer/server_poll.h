// The server's side of a call (TRANCHK) as a machine that is stepped, never waits and never
// sleeps: each step reads what has arrived on the port, acts on every complete line in turn and
// on the limits of TransferTiming that have passed by the clock. A call goes: a line with "RING"
// (from the modem, or from a client on the cable), "ATA" sent, "CONNECT" awaited, the request line
// read, then the request's frames sent one at a time, each until it is acknowledged or sent the
// fifth time, then "<< COMPLETED >>". A request that does not read, or whose frames cannot be
// read or written, is answered "<< READ ERROR >>", a refused one "<< INCORRECT PASSWORD >>"; after
// each call the machine waits for the next one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/serial_port.h"
#include "transfer/line_splitter.h"
#include "transfer/request_line.h"
#include "transfer/transfer_timing.h"

namespace transfer {

// The frames that answer a request, in the order they are sent.
class FrameSource {
 public:
  struct Next {
    enum class Kind { Frame, End, Fault };
    Kind kind = Kind::End;
    std::string text;  // Frame: the frame without CR LF; Fault: what cannot be sent (code page 874)
  };
  virtual ~FrameSource() = default;
  virtual Next next() = 0;
};

// How the server answers a request that read.
struct Service {
  enum class Answer { Serve, ReadError, IncorrectPassword };
  Answer answer = Answer::ReadError;
  std::unique_ptr<FrameSource> frames;  // Serve
  std::string fault;                    // ReadError: why (code page 874)
};
using RequestHandler = std::function<Service(const Request&)>;

// How a call ended.
enum class CallEnd { None, Completed, ReadError, IncorrectPassword, NotAcknowledged, NoConnection, LineFailed };

// A server's calls so far: begun, ended, and how the last one ended.
struct CallTally {
  int begun = 0;
  int ended = 0;
  CallEnd lastEnd = CallEnd::None;
  std::string lastFault;  // what made the last call end in a read error, when known
};

// The status text of a server waiting for a call (code page 874).
std::string waitingForCallText();

class ServerPoll {
 public:
  enum class State { WaitingForCall, Answering, AwaitingRequest, AwaitingAcknowledgement };

  ServerPoll(platform::SerialPort& port, const platform::Clock& clock, RequestHandler handler,
             const TransferTiming& timing = {});

  // Tells the modem not to answer by itself ("ATS0=0"); false when the port refuses the write.
  bool start();
  // One step of the poll.
  void TRANCHK();

  State state() const { return state_; }
  // The dialog's status text (code page 874).
  const std::string& status() const { return status_; }
  CallEnd lastEnd() const { return lastEnd_; }
  // What made the last call end in a read error, when the server knows.
  const std::string& lastFault() const { return lastFault_; }
  CallTally tally() const { return {begun_, ended_, lastEnd_, lastFault_}; }
  // Frames acknowledged in the current or last call.
  int framesAcknowledged() const { return acknowledged_; }

 private:
  void line(const std::string& text);
  void request(const std::string& text);
  void sendNextFrame();
  bool send(const std::string& text);
  void endCall(CallEnd end, std::string fault = {});
  void enter(State state, int limitMs);

  platform::SerialPort& port_;
  const platform::Clock& clock_;
  RequestHandler handler_;
  TransferTiming timing_;
  LineSplitter splitter_;
  State state_ = State::WaitingForCall;
  std::string status_;
  CallEnd lastEnd_ = CallEnd::None;
  std::string lastFault_;
  int64_t partialSince_ = -1;  // when the unfinished line began arriving
  int64_t stateSince_ = 0;
  int64_t lastLineAt_ = 0;
  int64_t deadline_ = 0;
  std::string code_;
  std::unique_ptr<FrameSource> frames_;
  std::string frame_;  // the frame awaiting its acknowledgement
  int sendings_ = 0;
  int sent_ = 0;
  int acknowledged_ = 0;
  int begun_ = 0;
  int ended_ = 0;
};

}  // namespace transfer
