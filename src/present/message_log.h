// SPDX-License-Identifier: MIT
// The log: every message of a run appended, time-stamped, to "QUARVEL.LOG"
// in the current directory, framed by a Begin and an End line.
#ifndef QUARVEL_PRESENT_MESSAGE_LOG_H_
#define QUARVEL_PRESENT_MESSAGE_LOG_H_

#include <string>
#include <string_view>

#include "present/presenter.h"
#include "platform/clock.h"
#include "platform/file.h"

namespace quarvel {

constexpr const char* kLogFileName = "QUARVEL.LOG";

class LogWriter : public Presenter {
 public:
  LogWriter() = default;
  ~LogWriter() override;
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Opens the log at `path` for the rest of the run and holds it against
  // other runs. When it cannot be opened, or another run holds it, the run
  // goes on without a log and nothing says so.
  void Open(const std::string& path = kLogFileName);

  // Whether a log is open: Open found it writable and nobody else held it.
  bool isOpen() const { return handle_ != platform::kNoFile; }

  // Appends "\n  DD Mon HH:MM:SS QRVL text" in one write, each line feed
  // stored as CR LF. Nothing when there is no log. `text` is never a format.
  void Line(std::string_view text);

  void Show(std::string_view text) override { Line(text); }
  void AreaStarted(const AreaEntry&, std::string_view heading) override { Line(heading); }
  // A finished run closes with the End line; a fatal stop has none.
  void RunEnded(const RunEnd& end) override;

 private:
  platform::FileHandle handle_ = platform::kNoFile;
};

// The log line for `text` at `time`, before line feeds become CR LF.
std::string FormatLogLine(const platform::LocalTime& time, std::string_view text);

}  // namespace quarvel

#endif  // QUARVEL_PRESENT_MESSAGE_LOG_H_
