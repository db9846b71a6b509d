// SPDX-License-Identifier: MIT
// The outcome of an operation that can meet a fatal stop: ok, or the kind of
// the stop and the message shown for it. Callers branch on the kind, never
// on the words. Only the top of the program turns a fatal status into an
// exit code, after every presenter has had its say.
#ifndef QUARVEL_UTIL_STATUS_H_
#define QUARVEL_UTIL_STATUS_H_

#include <string>
#include <utility>

namespace quarvel {

enum class StatusCode {
  kOk,
  kFatalStop,    // a rule of the run stops it: nothing to check
  kMessageLimit, // an area holds more active messages than the run allows
  kOutOfMemory,  // the heap could not give what the work needed
  kReadError,    // a file that was open could not be read
  kCannotOpen,   // a file the run needs could not be opened
  kInterrupted,  // a signal (Ctrl+C, a kill) asked the run to end
};

class Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  // A stop of kind `code` (not kOk) with the message shown for it. The
  // messages are made in one place, util/fatal_stop.h.
  static Status Stop(StatusCode code, std::string message) { return Status(code, std::move(message)); }

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  bool IsOutOfMemory() const { return code_ == StatusCode::kOutOfMemory; }
  bool IsReadError() const { return code_ == StatusCode::kReadError; }
  bool IsCannotOpen() const { return code_ == StatusCode::kCannotOpen; }
  // The message shown for a fatal stop; empty when ok.
  const std::string& message() const { return message_; }

 private:
  Status(StatusCode code, std::string message) : code_(code), message_(std::move(message)) {}
  StatusCode code_ = StatusCode::kOk;
  std::string message_;
};

}  // namespace quarvel

#endif  // QUARVEL_UTIL_STATUS_H_
