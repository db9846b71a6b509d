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

namespace {

// Writes "\n  DD Mon HH:MM:SS QRVL " into `out` and returns its length.
int FormatLogStamp(const platform::LocalTime& time, char (&out)[64]) {
  int month = (time.month >= 0 && time.month < 12) ? time.month : 0;
  return std::snprintf(out, sizeof out, "\n  %02i %3s %02i:%02i:%02i QRVL ", time.day, kMonthNames[month],
                       time.hour, time.minute, time.second);
}

}  // namespace

std::string FormatLogLine(const platform::LocalTime& time, std::string_view text) {
  char stamp[64];
  int length = FormatLogStamp(time, stamp);
  std::string line(stamp, static_cast<std::size_t>(length));
  line.append(text);
  return line;
}

void LogLine(std::string_view text) {
  if (logHandle == platform::kNoFile) return;
  char stamp[64];
  int stampLength = FormatLogStamp(platform::ToLocalTime(platform::NowSeconds()), stamp);
  // The log is a DOS text file: every line feed is stored as CR LF. A line
  // of ordinary length is composed on the stack, so that even the message
  // about an exhausted heap reaches the log.
  char small[2048];
  std::string large;
  std::size_t most = static_cast<std::size_t>(stampLength + 1) * 2 + text.size() * 2;
  char* out = small;
  if (most > sizeof small) {
    large.resize(most);
    out = large.data();
  }
  std::size_t used = 0;
  auto put = [&](char c) {
    if (c == '\n') out[used++] = '\r';
    out[used++] = c;
  };
  for (int i = 0; i < stampLength; ++i) put(stamp[i]);
  for (char c : text) put(c);
  // One write per line: nothing is held back, whenever the process ends.
  platform::WriteFile(logHandle, out, used);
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
