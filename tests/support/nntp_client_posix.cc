// SPDX-License-Identifier: MIT
#include "support/nntp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace quarvel::testing {
namespace {

sockaddr_in LocalAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Connects `fd` within `timeoutMs`; a non-blocking connect waited for with
// poll, so that a port that swallows the SYN cannot hold the test.
bool ConnectWithin(int fd, int port, int timeoutMs) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  sockaddr_in address = LocalAddress(port);
  int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (result != 0) {
    if (errno != EINPROGRESS) return false;
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, timeoutMs) != 1) return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
  }
  return fcntl(fd, F_SETFL, flags) == 0;
}

}  // namespace

NntpClient::~NntpClient() {
  if (socket_ >= 0) close(socket_);
}

bool NntpClient::Connect(int port) {
  socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) {
    error_ = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  if (!ConnectWithin(socket_, port, static_cast<int>(timeoutSeconds_ * 1000))) {
    error_ = "cannot connect to 127.0.0.1:" + std::to_string(port);
    return false;
  }
  if (!ReadLine(&greeting_)) {
    error_ = "no greeting from 127.0.0.1:" + std::to_string(port) + (error_.empty() ? "" : ": " + error_);
    return false;
  }
  return true;
}

std::string NntpClient::Command(const std::string& command) {
  if (socket_ < 0) return "";
  std::string text = command + "\r\n";
  std::size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = send(socket_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = "cannot send " + command;
      return "";
    }
    sent += static_cast<std::size_t>(n);
  }
  std::string status;
  return ReadLine(&status) ? status : "";
}

bool NntpClient::ReadBlock(std::vector<std::string>* lines) {
  lines->clear();
  std::string line;
  while (ReadLine(&line)) {
    if (line == ".") return true;
    lines->push_back(line);
  }
  return false;
}

bool NntpClient::ReadLine(std::string* line) {
  // The whole line must come within the limit, however it is split.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(timeoutSeconds_ * 1000));
  for (;;) {
    std::size_t end = buffered_.find("\r\n");
    if (end != std::string::npos) {
      *line = buffered_.substr(0, end);
      buffered_.erase(0, end + 2);
      return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      error_ = "time-out waiting for the server";
      return false;
    }
    pollfd p{socket_, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the deadline decides
    // A server that writes an article line by line in small sends waits for
    // each acknowledgement before the next (Nagle's rule); delayed ACKs
    // would make that about 40 ms an article. Linux clears the flag again
    // as it goes, so it is set before every read.
    int quick = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_QUICKACK, &quick, sizeof quick);
    char chunk[4096];
    ssize_t n = recv(socket_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = "the server closed the connection";
      return false;
    }
    buffered_.append(chunk, static_cast<std::size_t>(n));
  }
}

int FreeLocalPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address = LocalAddress(0);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

}  // namespace quarvel::testing
