// SPDX-License-Identifier: MIT
// --jamnntpd-groups[=FILE]: the groups file of the JamNNTPd news server
// (default /etc/jamnntpd.groups), read as JamNNTPd reads it.
//
// Format, one group a line:
//   TAG GROUP AKA JAMPATH [CHARSET] [-nochrs]
// - Trailing white space and control characters (a CR among them) are
//   dropped. An empty line, and a line with '#' in the first column, are
//   passed over.
// - Words are separated by white space. A word that starts with '"' runs to
//   the next '"' (or the line end) and may hold blanks; there are no escapes.
// - A '!' (netmail area) or '$' (local area) in front of TAG is no part of
//   the tag.
// - Every line with its four words is a JAM area: JAMPATH is the base path
//   without extension, taken as written. The words after it are passed over.
//   A line with fewer words is a message.
#include <string>
#include <string_view>

#include "sources/area_sources.h"
#include "sources/text_file.h"

namespace quarvel {

namespace {

// The next word of `line` from *pos on, as JamNNTPd's getcfgword splits them.
bool NextWord(std::string_view line, std::size_t* pos, std::string* word) {
  std::size_t i = *pos;
  while (i < line.size() && IsSpace(line[i])) ++i;
  if (i >= line.size()) {
    *pos = i;
    return false;
  }
  bool quoted = line[i] == '"';
  if (quoted) ++i;
  std::size_t begin = i;
  while (i < line.size() && !(quoted ? line[i] == '"' : IsSpace(line[i]))) ++i;
  word->assign(line.substr(begin, i - begin));
  // The character that ended the word is used up with it.
  *pos = i < line.size() ? i + 1 : i;
  return true;
}

// The line without its trailing bytes below 33 (blanks, CR, control codes).
std::string_view Stripped(std::string_view line) {
  while (!line.empty() && static_cast<unsigned char>(line.back()) < 33) line.remove_suffix(1);
  return line;
}

}  // namespace

ReadOutcome ReadJamNntpdGroups(AreaList& list, const std::string& fileName, SourceReporter& reporter) {
  ReadOutcome outcome;
  std::string text;
  if (!ReadTextFile(fileName, &text, reporter)) return outcome;
  outcome.opened = true;
  reporter.Message("Reading JamNNTPd groups " + fileName + "..");

  std::vector<std::string_view> lines = TextLines(text);
  for (std::size_t number = 1; number <= lines.size(); ++number) {
    std::string_view line = Stripped(lines[number - 1]);
    if (line.empty() || line[0] == '#') continue;
    std::string tag, group, aka, path;
    std::size_t pos = 0;
    if (!NextWord(line, &pos, &tag) || !NextWord(line, &pos, &group) || !NextWord(line, &pos, &aka) ||
        !NextWord(line, &pos, &path)) {
      reporter.Problem(LineMessage(fileName, number, "a group needs TAG GROUP AKA JAMPATH, line passed over"));
      continue;
    }
    if (!tag.empty() && (tag[0] == '!' || tag[0] == '$')) tag.erase(0, 1);
    AddArea(list, tag, path);
  }
  return outcome;
}

}  // namespace quarvel
