// The message line and the log. Every progress line and finding reaches the
// user through ShowMessage: the newest row of the message window and a
// time-stamped line appended to "QUARVEL.LOG" in the current directory.
#ifndef QUARVEL_DRIVER_MESSAGE_LOG_H_
#define QUARVEL_DRIVER_MESSAGE_LOG_H_

#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace quarvel {

constexpr const char* kLogFileName = "QUARVEL.LOG";

// Opens the log in the current directory for the rest of the run. When it
// cannot be opened, or another run holds it, the run goes on without a log
// and nothing says so.
void OpenLog();

// Opens the log at `path` instead (tests).
void OpenLogAt(const std::string& path);

// Forgets the log handle without writing (tests).
void CloseLogForTesting();

// Appends "\n  DD Mon HH:MM:SS QRVL text" to the log in one write, each line
// feed stored as CR LF. Nothing when there is no log. `text` is never a format.
void LogLine(std::string_view text);

// The log line for `text` at `time`, before line feeds become CR LF.
std::string FormatLogLine(const platform::LocalTime& time, std::string_view text);

// Scrolls the message window up one row, writes `text` on its bottom row from
// column 2, and logs it; in line mode also prints it as one line.
void ShowMessage(std::string_view text);

// printf-style formatting of a message with arguments; never cut.
std::string FormatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests: every ShowMessage text is also handed to `tap` (empty to stop).
void SetMessageTap(std::function<void(std::string_view)> tap);

}  // namespace quarvel

#endif  // QUARVEL_DRIVER_MESSAGE_LOG_H_
