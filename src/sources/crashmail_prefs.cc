// SPDX-License-Identifier: MIT
// --crashmail-prefs[=FILE]: the configuration of the CrashMail II tosser
// (default: $CMCONFIGFILE, else crashmail.prefs in the current directory,
// else /etc/ftn/crashmail.prefs), read as CrashMail reads it.
//
// Format:
// - One keyword a line, then its words. Keywords are case-insensitive; a
//   line whose first word starts with ';' is a comment; every keyword other
//   than the three below is passed over. A CR at the line end is dropped.
// - Words are separated by blanks and tabs. A word that starts with '"' runs
//   to the next '"' and may hold blanks ("" is an empty word); inside and
//   outside quotes a backslash takes the next character as it is.
// - Areas: AREA, NETMAIL and LOCALAREA, then TAG AKA [TYPE PATH]. TYPE is
//   case-insensitive: JAM is taken, PATH being the base path without
//   extension, as written; MSG is not. Without TYPE the area is pass-through
//   (no base, not taken); CrashMail refuses that for NETMAIL and LOCALAREA, so
//   there it is a message.
// - AREA BAD (the bad-mail area) and AREA DEFAULT or DEFAULT_<groups> (the
//   templates of areas made by AreaFix) are no areas to check; any case.
// - A missing TAG, AKA or PATH, or an unknown TYPE, is a message and the line
//   is passed over.
#include <string>
#include <string_view>

#include "sources/area_sources.h"
#include "sources/text_file.h"

namespace quarvel {

namespace {

// The next word of `line` from *pos on, split as CrashMail's jbstrcpy splits
// them. Returns false when there is none (an empty quoted word counts).
bool NextWord(std::string_view line, std::size_t* pos, std::string* word) {
  std::size_t i = *pos;
  while (i < line.size() && IsBlank(line[i])) ++i;
  bool quoted = i < line.size() && line[i] == '"';
  if (quoted) ++i;
  word->clear();
  while (i < line.size() && (quoted ? line[i] != '"' : !IsBlank(line[i]))) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    word->push_back(line[i++]);
  }
  // A closing quote or the blank after the word is used up with it.
  if (i < line.size()) ++i;
  *pos = i;
  return !word->empty() || quoted;
}

bool IsTemplateTag(std::string_view tag) {
  constexpr std::string_view kDefault = "default";
  if (EqualsIgnoringCase(tag, kDefault)) return true;
  return tag.size() > kDefault.size() && EqualsIgnoringCase(tag.substr(0, kDefault.size() + 1), "default_");
}

}  // namespace

ReadOutcome ReadCrashMailPrefs(AreaList& list, const std::string& fileName, SourceReporter& reporter) {
  ReadOutcome outcome;
  std::string text;
  if (!ReadTextFile(fileName, &text, reporter)) return outcome;
  outcome.opened = true;
  reporter.Message("Reading CrashMail prefs " + fileName + "..");

  std::vector<std::string_view> lines = TextLines(text);
  for (std::size_t number = 1; number <= lines.size(); ++number) {
    std::string_view line = lines[number - 1];
    auto message = [&](const std::string& what) { reporter.Problem(LineMessage(fileName, number, what)); };
    std::size_t pos = 0;
    std::string keyword;
    if (!NextWord(line, &pos, &keyword) || keyword.empty() || keyword[0] == ';') continue;
    bool echo = EqualsIgnoringCase(keyword, "AREA");
    if (!echo && !EqualsIgnoringCase(keyword, "NETMAIL") && !EqualsIgnoringCase(keyword, "LOCALAREA")) continue;
    std::string tag, aka, type, path;
    if (!NextWord(line, &pos, &tag)) {
      message(keyword + " without an area tag, line passed over");
      continue;
    }
    if (!NextWord(line, &pos, &aka)) {
      message(keyword + " " + tag + " without an AKA, line passed over");
      continue;
    }
    if (!NextWord(line, &pos, &type)) {
      if (!echo) message(keyword + " " + tag + " cannot be pass-through, line passed over");
      continue;
    }
    bool jam = EqualsIgnoringCase(type, "JAM");
    if (!jam && !EqualsIgnoringCase(type, "MSG")) {
      message(keyword + " " + tag + ": unknown message base type \"" + type + "\", line passed over");
      continue;
    }
    if (!NextWord(line, &pos, &path)) {
      message(keyword + " " + tag + " without a base path, line passed over");
      continue;
    }
    if (echo && (EqualsIgnoringCase(tag, "BAD") || IsTemplateTag(tag))) continue;
    if (!jam) {
      reporter.AreaPassedOver(SkippedType::kMsg, tag);
      continue;
    }
    AddArea(list, tag, path);
  }
  return outcome;
}

}  // namespace quarvel
