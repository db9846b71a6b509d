// The outcome of an operation that can meet a fatal stop: ok, or the message
// of the stop. Only the top of the program turns a fatal status into an exit
// code, after every presenter has had its say.
#ifndef QUARVEL_UTIL_STATUS_H_
#define QUARVEL_UTIL_STATUS_H_

#include <string>
#include <utility>

namespace quarvel {

class Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  static Status Fatal(std::string message) { return Status(std::move(message)); }

  bool ok() const { return !fatal_; }
  // The message shown for a fatal stop; empty when ok.
  const std::string& message() const { return message_; }

 private:
  explicit Status(std::string message) : fatal_(true), message_(std::move(message)) {}
  bool fatal_ = false;
  std::string message_;
};

}  // namespace quarvel

#endif  // QUARVEL_UTIL_STATUS_H_
