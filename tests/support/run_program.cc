// SPDX-License-Identifier: MIT
#include "support/run_program.h"

#include <fstream>
#include <sstream>
#include <utility>

namespace quarvel::testing {

// Starts the built program and takes apart the text it leaves behind. RunQuarvel puts the binary's
// path before the arguments and leaves the rest to RunProgram, which has one definition per
// platform. LogTexts checks and strips the stamp of each log line through HasLogStamp;
// LinesWithoutRunTime splits output with Lines and filters it with IsRunTimeLine, which leaves
// text that can be compared between runs.
ProgramResult RunQuarvel(const std::vector<std::string>& args, const ProgramOptions& options) {
  std::vector<std::string> argv = {QUARVEL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, options);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Steps over the newline. "a\n\nb\n" gives "a", "" and "b": an inner empty line is kept, but
    // after the last newline start equals the size and the loop ends.
    start = end + 1;
  }
  return lines;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "  DD Mon HH:MM:SS QRVL " with a plausible day, month and time.
bool HasLogStamp(const std::string& line) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  constexpr std::size_t kStampLength = 23;
  // The length test has to come first, as it keeps the fixed positions read below in range.
  if (line.size() < kStampLength || line.compare(0, 2, "  ") != 0) return false;
  for (std::size_t i : {2u, 3u, 9u, 10u, 12u, 13u, 15u, 16u}) {
    if (!IsDigit(line[i])) return false;
  }
  int day = (line[2] - '0') * 10 + (line[3] - '0');
  int hour = (line[9] - '0') * 10 + (line[10] - '0');
  int minute = (line[12] - '0') * 10 + (line[13] - '0');
  int second = (line[15] - '0') * 10 + (line[16] - '0');
  // The day is not checked against the month, so "31 Feb" passes. Second 60 is accepted, as a leap
  // second has it.
  if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
  bool monthFound = false;
  for (const char* month : kMonths) monthFound = monthFound || line.compare(5, 3, month) == 0;
  return monthFound && line[4] == ' ' && line[8] == ' ' && line[11] == ':' && line[14] == ':' &&
         line.compare(17, 6, " QRVL ") == 0;
}

}  // namespace

std::vector<std::string> LogTexts(const std::string& log) {
  std::vector<std::string> texts;
  std::string::size_type at = 0;
  // Text before the first "\r\n" is ignored. `at` stays at the start of the line just taken, so
  // the break ending that line is found again and opens the next: "\r\nA\r\n\r\nB" is cut into
  // "A", "" and "B".
  while ((at = log.find("\r\n", at)) != std::string::npos) {
    at += 2;
    std::string::size_type end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    if (line.empty()) continue;  // the empty line between two runs
    if (HasLogStamp(line)) {
      texts.push_back(line.substr(23));
    } else {
      texts.push_back("<malformed: " + line + ">");
    }
  }
  return texts;
}

std::string ReadFileText(const std::string& path) {
  // Binary mode keeps "\r\n" as it is on Windows too, and LogTexts depends on it. A file that
  // cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> TotalsLines(unsigned scanned, unsigned active, unsigned deleted, unsigned errors,
                                     unsigned areas, unsigned corrupt) {
  return {"Headers scanned : " + std::to_string(scanned), "Headers active  : " + std::to_string(active),
          "Headers deleted : " + std::to_string(deleted), "Errors found   : " + std::to_string(errors),
          "Areas scanned  : " + std::to_string(areas),    "Areas corrupt  : " + std::to_string(corrupt)};
}

bool IsRunTimeLine(const std::string& line) {
  static const std::string kStart = "Done! Total runtime: ";
  static const std::string kEnd = " seconds.";
  // With `<=`, at least one character must stand between the two fixed parts, so a line without a
  // number is refused and the parts cannot overlap.
  if (line.size() <= kStart.size() + kEnd.size() || line.compare(0, kStart.size(), kStart) != 0 ||
      line.compare(line.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    return false;
  }
  for (std::size_t i = kStart.size(); i < line.size() - kEnd.size(); ++i) {
    if (!IsDigit(line[i])) return false;
  }
  return true;
}

std::vector<std::string> LinesWithoutRunTime(const std::string& out, int* runTimeLines) {
  std::vector<std::string> lines;
  int taken = 0;
  for (std::string& line : Lines(out)) {
    if (IsRunTimeLine(line)) {
      ++taken;
    } else {
      lines.push_back(std::move(line));
    }
  }
  if (runTimeLines != nullptr) *runTimeLines = taken;
  return lines;
}

}  // namespace quarvel::testing
