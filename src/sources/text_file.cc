// SPDX-License-Identifier: MIT
#include "sources/text_file.h"

#include <algorithm>

#include "platform/file.h"

namespace quarvel {

bool ReadTextFile(const std::string& fileName, std::string* text, SourceReporter& reporter) {
  text->clear();
  platform::FileHandle file = platform::OpenForReading(fileName);
  if (file == platform::kNoFile) return false;
  // Read in blocks until the end: some files (under /proc, say) tell no
  // length in advance.
  constexpr std::size_t kBlock = 64 * 1024;
  for (;;) {
    std::size_t used = text->size();
    if (used >= kTextFileLimit) {
      reporter.Problem(fileName + ": only the first " + std::to_string(kTextFileLimit >> 20) + " MiB are read");
      break;
    }
    // The last block is cut to what the limit leaves, so the text never grows past it.
    std::size_t want = std::min(kBlock, kTextFileLimit - used);
    // The string grows first so that the read can write straight into it; each outcome below trims
    // it back to the bytes that arrived.
    text->resize(used + want);
    long long got = platform::ReadFile(file, text->data() + used, want);
    if (got < 0) {
      text->resize(used);
      reporter.Problem(fileName + ": read error, the rest of the file is passed over");
      break;
    }
    text->resize(used + static_cast<std::size_t>(got));
    // A short block, or none, counts as the end: 100000 bytes come as 65536 and then 34464.
    if (static_cast<std::size_t>(got) < want) break;
  }
  platform::CloseFile(file);
  // True even after a read error, with the text read up to there kept.
  return true;
}

std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // Taken before end is adjusted, to step over the line feed. In "ab\r\ncd" the first line has
    // end 3 and next 4; the second finds no line feed, and both become 6, which ends the loop.
    std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Also applies to a last line without a line feed.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t zero = line.find('\0');
    if (zero != std::string_view::npos) line = line.substr(0, zero);
    // Empty lines are kept, so a line's index plus one is its number in the file.
    lines.push_back(line);
    start = next;
  }
  return lines;
}

std::string LineMessage(std::string_view fileName, std::size_t line, std::string_view what) {
  std::string message(fileName);
  message += ':';
  message += std::to_string(line);
  message += ": ";
  message += what;
  return message;
}

namespace {
// Independent of the locale; bytes outside A to Z, UTF-8 sequences included, pass unchanged.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

}  // namespace quarvel
