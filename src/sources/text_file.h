// SPDX-License-Identifier: MIT
// The text configuration files of today's tossers and readers (fidoconfig,
// CrashMail's prefs, JamNNTPd's groups): read whole through the platform's
// read-only opens, then taken line by line.
#ifndef QUARVEL_SOURCES_TEXT_FILE_H_
#define QUARVEL_SOURCES_TEXT_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sources/source_reporter.h"

namespace quarvel {

// No configuration file is this long; bytes past it are not read.
constexpr std::size_t kTextFileLimit = 16u << 20;

// Reads the regular file `fileName` (found as the platform finds names) into
// *text. Returns false, with *text empty, when it cannot be opened. A read
// error or the size limit ends the text where it happened, with a message to
// `reporter` naming the file.
bool ReadTextFile(const std::string& fileName, std::string* text, SourceReporter& reporter);

// The lines of `text`: each ends at a line feed (a last line without one
// counts too), a carriage return before the line feed is dropped, and a zero
// byte ends the line's text as it ends a C string. The views point into
// `text`.
std::vector<std::string_view> TextLines(std::string_view text);

// "FILE:LINE: what", the form of every message about a line of a source.
std::string LineMessage(std::string_view fileName, std::size_t line, std::string_view what);

// Blank and tab, the separators of words in every one of these files.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// White space as the C library's isspace sees it in the "C" locale.
inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// ASCII letters compared without case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// `text` with ASCII letters in lower case.
std::string AsciiLower(std::string_view text);

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_TEXT_FILE_H_
