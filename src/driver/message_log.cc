#include "driver/message_log.h"

#include <cstdarg>
#include <cstdio>

#include "driver/main_screen.h"
#include "platform/file.h"
#include "screen/display.h"
#include "screen/text_screen.h"
#include "screen/video_state.h"

namespace quarvel {

namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

platform::FileHandle logHandle = platform::kNoFile;
std::function<void(std::string_view)> messageTap;

}  // namespace

void OpenLogAt(const std::string& path) { logHandle = platform::OpenForAppendLocked(path); }

void OpenLog() { OpenLogAt(kLogFileName); }

void CloseLogForTesting() {
  platform::CloseFile(logHandle);
  logHandle = platform::kNoFile;
}

std::string FormatLogLine(const platform::LocalTime& time, std::string_view text) {
  int month = (time.month >= 0 && time.month < 12) ? time.month : 0;
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "\n  %02i %3s %02i:%02i:%02i QRVL ", time.day, kMonthNames[month],
                time.hour, time.minute, time.second);
  std::string line = stamp;
  line.append(text);
  return line;
}

void LogLine(std::string_view text) {
  if (logHandle == platform::kNoFile) return;
  std::string line = FormatLogLine(platform::ToLocalTime(platform::NowSeconds()), text);
  // The log is a DOS text file: every line feed is stored as CR LF.
  std::string stored;
  stored.reserve(line.size() + 8);
  for (char c : line) {
    if (c == '\n') stored.push_back('\r');
    stored.push_back(c);
  }
  platform::WriteFile(logHandle, stored.data(), stored.size());
}

void ShowMessage(std::string_view text) {
  int bottom = videoState.rows - 5;
  ScrollUp(1, kMessageTopRow, kMessageLeftColumn, bottom, kMessageRightColumn, 7);
  PutText(bottom, kMessageTextColumn, 7, text);
  EmitLine(text);
  LogLine(text);
  if (messageTap) messageTap(text);
  PresentIfDue();
}

std::string FormatMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
  }
  va_end(args);
  return text;
}

void SetMessageTap(std::function<void(std::string_view)> tap) { messageTap = std::move(tap); }

}  // namespace quarvel
