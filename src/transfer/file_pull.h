// The client's side of a call (FILEPULL) as a machine that is stepped (GETDATA), never waits and
// never sleeps. Over the modem: "ATZ", "ATH", then "ATDT" and the number, and "CONNECT" awaited
// among the modem's answers; over the cable the client plays the modems: "RING" sent, the server's
// "ATA" awaited, "CONNECT" sent. Then, after a pause, the request line, and the frames received one
// line at a time: each frame that passes the reader is put in the spool and acknowledged with
// "OK" and its checksum; a frame whose checksum fails is not acknowledged, so that the server
// sends it again, and the third failure in a row ends the pull, as do a frame the reader refuses,
// a status line of the server, a line without anything for the frame limit, the modem's word that
// the carrier is gone and a line that fails. Over the modem the pull ends with "+++", "ATH",
// "ATZ". The spool is complete only after "<< COMPLETED >>"; nothing else completes it.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/serial_port.h"
#include "transfer/frame_reader.h"
#include "transfer/line_splitter.h"
#include "transfer/pull_spool.h"
#include "transfer/transfer_timing.h"

namespace transfer {

struct PullRequest {
  RequestScope scope;      // the merchant code asked, every merchant's or not, the dates
  std::string password;    // sent in the request line, kept nowhere else
  std::string telephone;   // empty: the cable
  std::string line = {};   // what the operator knows the line by ("COM2", "host:port"), for the messages
};

// How a pull ended.
enum class PullEnd {
  None,              // still running
  Completed,         // "<< COMPLETED >>": every frame is in the spool
  Refused,           // the server's status line ("<< INCORRECT PASSWORD >>", "<< READ ERROR >>")
  ChecksumFailures,  // the frame failed its checksum too often
  FrameRefused,      // a frame that is not a record of its kind, or not of the request
  Silence,           // nothing for the frame limit
  NoConnection,      // no "CONNECT" (busy, no carrier, no answer) or no "ATA" on the cable
  LineLost,          // the carrier went, or the port failed
  SpoolFailed,       // the spool could not be written
  Cancelled,
};

class FilePull {
 public:
  enum class State { Resetting, Clearing, Dialling, Connected, CableAnswer, Requesting, Receiving, HangingUp, Done };

  FilePull(platform::SerialPort& port, const platform::Clock& clock, PullRequest request, PullSpool& spool,
           const TransferTiming& timing = {});

  // Sends the first command ("ATZ", or the cable's "RING").
  void FILEPULL();
  // One step: reads what has arrived, acts on each complete line, then on the limits passed.
  void GETDATA();
  // Ends the pull at once (hanging up over the modem); the spool stays incomplete.
  void cancel();

  State state() const { return state_; }
  bool finished() const { return state_ == State::Done; }
  PullEnd end() const { return end_; }
  bool complete() const { return end_ == PullEnd::Completed; }
  // The progress window's status text (code page 874).
  const std::string& status() const { return status_; }
  // What the pull's end shows the operator: "Receive:" and the server's line, "การอ่านข้อมูลไม่สำเร็จ",
  // the fault of a refused frame; for a line that never came up, was lost or fell silent, and for a
  // cancel, what happened and that nothing was merged.
  const std::string& message() const { return message_; }
  int framesReceived() const { return received_; }

 private:
  bool modem() const { return !request_.telephone.empty(); }
  void handshakeLine(const std::string& text);
  void receivedLine(const ReceivedText& line);
  void stopReceiving(PullEnd end, std::string message = {});
  void hangUp(PullEnd end);
  void noConnection();
  bool send(const std::string& text);
  void enter(State state, int limitMs);

  platform::SerialPort& port_;
  const platform::Clock& clock_;
  PullRequest request_;
  PullSpool& spool_;
  TransferTiming timing_;
  LineSplitter commands_;  // modem answers and the cable's "ATA", ending in CR
  LineSplitter frames_;    // the server's lines, ending in CR LF
  State state_ = State::Done;
  PullEnd end_ = PullEnd::None;
  std::string status_;
  std::string message_;
  int64_t stateSince_ = 0;
  int64_t deadline_ = 0;
  int64_t lineDeadline_ = 0;
  int hangUpStep_ = 0;
  int failures_ = 0;
  int received_ = 0;
};

}  // namespace transfer
