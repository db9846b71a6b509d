// SPDX-License-Identifier: MIT
#include "present/message_log.h"

#include <cstdio>

namespace quarvel {

namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Writes "\n  DD Mon HH:MM:SS QRVL " into `out` and returns its length.
int FormatLogStamp(const platform::LocalTime& time, char (&out)[64]) {
  int month = (time.month >= 0 && time.month < 12) ? time.month : 0;
  return std::snprintf(out, sizeof out, "\n  %02i %3s %02i:%02i:%02i QRVL ", time.day, kMonthNames[month],
                       time.hour, time.minute, time.second);
}

}  // namespace

LogWriter::~LogWriter() { platform::CloseFile(handle_); }

void LogWriter::Open(const std::string& path) {
  platform::CloseFile(handle_);
  handle_ = platform::OpenForAppendLocked(path);
}

std::string FormatLogLine(const platform::LocalTime& time, std::string_view text) {
  char stamp[64];
  int length = FormatLogStamp(time, stamp);
  std::string line(stamp, static_cast<std::size_t>(length));
  line.append(text);
  return line;
}

void LogWriter::Line(std::string_view text) {
  if (handle_ == platform::kNoFile) return;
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
  platform::WriteFile(handle_, out, used);
}

void LogWriter::RunEnded(const RunEnd& end) {
  if (!end.fatal) Line("End, QUARVEL\n");
}

}  // namespace quarvel
