// A TCP connection used as a serial line, and the listener that takes incoming ones. Nothing
// here waits: a connection is started and comes up while the caller goes on reading (a read
// returns 0 until it is up); a read returns at once with what has arrived; a write hands its
// bytes to the system as far as it takes them and keeps the rest, sending it on the later reads
// and writes. A connection that is refused, reset or closed by the other side is broken: it
// shows in takeErrors() as a lost carrier does, and writes fail. Writing to it never raises
// SIGPIPE.
//
// Reasons (why, fault()) are short technical texts naming the address; the transfer's own layer
// turns them into the operator's messages.
#pragma once

#include <memory>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "platform/host_port.h"
#include "platform/serial_port.h"

namespace platform {

class TcpPort : public SerialPort {
 public:
  // takeErrors() bits.
  static constexpr int kConnectionLost = 1;  // refused, reset or closed by the other side
  static constexpr int kWriteFailed = 2;

  // Starts a connection to host:port (read strictly, see host_port.h). A name is looked up at
  // once, waiting for the system's resolver. nullptr with the reason when the text does not
  // read, the name is unknown or every address of it refuses at once; a refusal that comes
  // later shows as a broken connection.
  static std::unique_ptr<TcpPort> connect(const std::string& hostPort, std::string& why);
  static std::unique_ptr<TcpPort> connect(const HostPort& address, std::string& why);
  ~TcpPort() override;
  TcpPort(const TcpPort&) = delete;
  TcpPort& operator=(const TcpPort&) = delete;

  size_t read(char* buffer, size_t max) override;
  // True when the bytes were sent or kept to be sent; false once the connection is broken.
  bool write(const char* data, size_t size) override;
  int takeErrors() override;
  void close() override;

  bool connected() const { return state_ == State::Open; }
  bool broken() const { return state_ == State::Broken; }
  // Why the connection broke; empty while it holds.
  const std::string& fault() const { return fault_; }
  // The other side's address, "host:port".
  const std::string& peer() const { return peer_; }
  // Bytes written and not yet taken by the system.
  size_t unsent() const { return out_.size(); }
  // The socket, for waiting on it with poll(); -1 once closed.
  int fd() const { return fd_; }

 private:
  friend class TcpListener;
  enum class State { Connecting, Open, Broken, Closed };
  struct Address {
    sockaddr_storage address;
    socklen_t size;
  };
  TcpPort(int fd, State state, std::string peer);
  // Tries the addresses from the next one on until one connects or is connecting; false with
  // the last one's error when none is left.
  bool startNext(int& error);
  // Brings a connection in progress up, or on to its next address, and sends what is kept.
  void progress();
  void flush();
  void fail(int error);

  int fd_;
  State state_;
  std::string peer_;
  std::vector<Address> addresses_;  // those still to try while connecting
  size_t nextAddress_ = 0;
  std::string out_;
  int errors_ = 0;
  std::string fault_;
};

class TcpListener {
 public:
  // Listens on host:port (read strictly; "0.0.0.0:port" or "[::]:port" for every interface of
  // the host). nullptr with the reason when the text does not read or the address cannot be had
  // (in use, no permission, not an address of this host).
  static std::unique_ptr<TcpListener> listen(const std::string& hostPort, std::string& why);
  // The same for an address already read; port 0 takes any free port (see port()).
  static std::unique_ptr<TcpListener> listen(const HostPort& address, std::string& why);
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // The connection of the first caller waiting; nullptr when nobody waits. Never blocks.
  std::unique_ptr<TcpPort> accept();
  void close();
  // The port listened on.
  int port() const { return port_; }
  int fd() const { return fd_; }

 private:
  TcpListener(int fd, int port) : fd_(fd), port_(port) {}
  int fd_;
  int port_;
};

}  // namespace platform
