// SPDX-License-Identifier: MIT
// A small NNTP client for the tests that read bases through a news server
// on this machine: one connection to 127.0.0.1, one command at a time, and
// every wait for the server bounded by a time limit, so that a server that
// stops answering fails the test instead of hanging it. The lines are bytes
// as sent (a message text may hold any 8-bit byte), without their CRLF.
// POSIX sockets (nntp_client_posix.cc): the servers are Linux programs.
#ifndef QUARVEL_TESTS_SUPPORT_NNTP_CLIENT_H_
#define QUARVEL_TESTS_SUPPORT_NNTP_CLIENT_H_

#include <string>
#include <vector>

namespace quarvel::testing {

class NntpClient {
 public:
  explicit NntpClient(double timeoutSeconds = 10) : timeoutSeconds_(timeoutSeconds) {}
  ~NntpClient();
  NntpClient(const NntpClient&) = delete;
  NntpClient& operator=(const NntpClient&) = delete;

  // Connects to 127.0.0.1:`port` and reads the server's greeting into
  // greeting(). False when the connection is refused or the greeting does
  // not come in time (error() says which).
  bool Connect(int port);

  // Sends `command` and CRLF, and returns the status line that answers it;
  // "" when the server does not answer in time or closes the connection.
  std::string Command(const std::string& command);

  // Reads the lines of a multi-line answer up to the line "." (not
  // included). No dot is taken off a line: what a server stuffs is its own
  // affair. False on a time-out or a closed connection.
  bool ReadBlock(std::vector<std::string>* lines);

  const std::string& greeting() const { return greeting_; }
  const std::string& error() const { return error_; }

 private:
  // One line without its CRLF; false on a time-out or end of stream.
  bool ReadLine(std::string* line);

  double timeoutSeconds_;
  int socket_ = -1;
  std::string buffered_;
  std::string greeting_;
  std::string error_;
};

// A TCP port of 127.0.0.1 that nothing listens on now: the system picks it
// for a socket bound to port 0, which is then closed. 0 on failure.
int FreeLocalPort();

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_NNTP_CLIENT_H_
