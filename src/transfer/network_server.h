// The server's calls over TCP/IP, stepped like the serial line's poll and never waiting. It
// listens on the address of the configuration's "Network"/"Listen" (host:port; empty: it listens
// nowhere) and takes one call at a time: the serial line's poll runs on the connection as on the
// cable, the caller playing the modems' part, so nothing is said to a modem. A caller that comes
// while a call runs, or within the pause after a refused password (TransferTiming), finds its
// connection closed at once. The connection is closed when its call ends, when the caller goes,
// and when no call starts on it within the answer limit. What the caller sends, its password
// among it, is kept nowhere.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/tcp_port.h"
#include "transfer/server_poll.h"
#include "transfer/transfer_timing.h"

namespace transfer {

class NetworkServer {
 public:
  NetworkServer(const platform::Clock& clock, RequestHandler handler, const TransferTiming& timing = {});
  ~NetworkServer();
  NetworkServer(const NetworkServer&) = delete;
  NetworkServer& operator=(const NetworkServer&) = delete;

  // Listens on the setting's address; an empty setting listens nowhere and is no fault. False
  // with the operator's message (code page 874) when the setting does not read or the address
  // cannot be had; detail then holds the system's reason.
  bool listen(std::string_view setting, std::string& fault, std::string& detail);
  // The same for an address already read; port 0 takes any free port (see port()).
  bool listen(const platform::HostPort& address, std::string& fault, std::string& detail);
  bool listening() const { return listener_ != nullptr; }
  // The port listened on; 0 when not listening.
  int port() const { return listener_ ? listener_->port() : 0; }

  // One step: takes a waiting caller, steps the call's poll and ends the call when it is over.
  void step();
  // Stops listening and ends a call that runs.
  void close();

  bool inCall() const { return call_ != nullptr; }
  // The call's status text, or that of a server waiting for one (code page 874).
  std::string status() const;
  // How the last call ended; the address of its caller.
  CallEnd lastEnd() const { return lastEnd_; }
  const std::string& lastCaller() const { return lastCaller_; }
  // Calls taken and ended since the server was made (a server of one call waits for the first).
  int callsEnded() const { return callsEnded_; }
  // The calls taken and ended, the fault of the last one that ended in a read error.
  CallTally tally() const { return {callsTaken_, callsEnded_, lastEnd_, lastFault_}; }
  // Callers whose connection was closed at once (a call ran, or a password was refused lately).
  int turnedAway() const { return turnedAway_; }
  // The sockets to wait on between steps.
  std::vector<int> fds() const;

 private:
  struct Call;
  void stepCall(int64_t now);
  void endCall(CallEnd end, int64_t now);

  const platform::Clock& clock_;
  RequestHandler handler_;
  TransferTiming timing_;
  std::unique_ptr<platform::TcpListener> listener_;
  std::unique_ptr<Call> call_;
  CallEnd lastEnd_ = CallEnd::None;
  std::string lastCaller_;
  int64_t refusedUntil_ = -1;
  int turnedAway_ = 0;
  int callsEnded_ = 0;
  int callsTaken_ = 0;
  std::string lastFault_;
};

}  // namespace transfer
