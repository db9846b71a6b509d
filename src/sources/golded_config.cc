// SPDX-License-Identifier: MIT
// --golded[=FILE]: the configuration of the GoldED+ mail reader, read as
// GoldED+ reads it, as far as its areas go.
//
// Lines:
// - Lines end at LF; tabs count as blanks. Leading white space is passed
//   over, and a line counts only when it then starts with a letter: lines of
//   ";", "//", "#" or anything else are comments.
// - The keyword is the first word (case-insensitive); the rest is its value,
//   which ends at a ';' outside double quotes (a comment) and loses its
//   trailing white space. Keywords other than those below are passed over.
// - Words of a value are split as GoldED+ splits them: a word in double or
//   single quotes runs to the closing quote (one with a backslash before it
//   does not close), one in round brackets to the ')', any other to the next
//   blank or comma.
//
// Conditions: "IF WORD", "ELIF WORD" (or "ELSEIF"), "ELSE", "ENDIF", and
// "IGNORE", which turns the lines after it off or on again until the end of
// its file. WORD is a platform word, compared without case: LINUX and UNIX
// hold on Linux, NT, W32 and WIN32 on Windows; OS/2, OS2, 386, DOS and DPMI32
// never here; FIREBIRD, ASA, PLUS, YES, TRUE and ON always; SPELL never (the
// reader is taken as built without its spell checker); anything else holds
// when it starts with a number other than 0. IFs do not nest: an IF inside
// an IF, and an ELIF, ELSE or ENDIF out of place, are messages, and are then
// taken as GoldED+ takes them (the inner IF starts afresh).
//
// INCLUDE FILE: the file is read in place of the line. %NAME% in FILE is the
// environment variable NAME (nothing when it is not set) and a leading "~/"
// the home directory ($HOME); a backslash is a slash on Linux, as GoldED+
// makes it; a relative FILE is taken from the main file's directory. A file
// read a second time, and one that cannot be opened, are a message.
//
// AREADEF ECHOID "DESCRIPTION" GROUP TYPE FORMAT PATH AKA (ATTRIBUTES)
// ["ORIGIN"]: TYPE is Net, Echo, Local, Email or News; FORMAT JAM or Squish
// is taken (the area's format); the *.MSG formats (Opus, Fido, SDMsg, FTS1,
// FTSC) are counted among the areas passed over, and the other formats
// GoldED+ knows (Hudson, QBBS, Goldbase, Gold, Ezycom, PCBoard, PCB, WildCat,
// WCat, XBBS, SMB, SEP) are passed over, being no bases of files per area. PATH is the base path
// without extension: %NAME% and "~/" as for INCLUDE, one trailing slash or
// backslash dropped, and every other backslash kept as written (a config
// written for Windows names paths Linux does not have: the areas are then
// bases that cannot be opened, and say so). An unknown TYPE or FORMAT, or a
// missing ECHOID or PATH, is a message and the line is passed over.
//
// AREAFILE KIND [OPTIONS] [FILE]: %NAME% and "~/" expanded in the whole
// value; FILE is the last word that does not start with '-'. Fidoconfig is
// read by the fidoconfig reader (FILE left out: $FIDOCONFIG, else its own
// default files), Crashmail and CrashEcho by the CrashMail prefs reader
// (FILE left out: its own default files); a relative FILE is taken from the
// current directory. One that cannot be opened is a message. Every other
// KIND is a message naming it, and is passed over.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/utf8_path.h"
#include "sources/bbs_sources.h"
#include "sources/included_files.h"
#include "sources/text_file.h"

namespace quarvel {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Cuts `value` at a ';' outside double quotes and drops the trailing white
// space (every byte up to the blank), as GoldED+ ends a value.
std::string_view EndValue(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && value[i] != ';') {
    if (value[i] == '"' && (i == 0 || value[i - 1] != '\\')) {
      ++i;
      while (i < value.size() && !(value[i] == '"' && value[i - 1] != '\\')) ++i;
    }
    if (i < value.size()) ++i;
  }
  value = value.substr(0, i);
  while (!value.empty() && static_cast<unsigned char>(value.back()) <= ' ') value.remove_suffix(1);
  return value;
}

// The next word of *rest, split off as GoldED+'s getkeyval splits it; *rest
// becomes the value after it.
std::string NextWord(std::string_view* rest) {
  std::string_view p = *rest;
  std::size_t i = 0;
  while (i < p.size() && IsSpace(p[i])) ++i;
  p.remove_prefix(i);
  std::string word;
  std::size_t next = p.size();
  if (!p.empty() && (p[0] == '"' || p[0] == '\'')) {
    char quote = p[0];
    std::size_t j = 1;
    for (;;) {
      j = p.find(quote, j);
      if (j == std::string_view::npos || p[j - 1] != '\\') break;
      ++j;
    }
    if (j == std::string_view::npos) j = p.size();
    word = std::string(p.substr(1, j - 1));
    next = j < p.size() ? j + 1 : p.size();
  } else if (!p.empty() && p[0] == '(') {
    std::size_t j = p.find(')', 1);
    if (j == std::string_view::npos) j = p.size();
    word = std::string(p.substr(1, j - 1));
    next = j < p.size() ? j + 1 : p.size();
  } else {
    std::size_t j = 0;
    while (j < p.size() && !IsSpace(p[j]) && p[j] != ',') ++j;
    word = std::string(p.substr(0, j));
    next = j < p.size() ? j + 1 : p.size();
  }
  std::string_view value = p.substr(next);
  std::size_t k = 0;
  while (k < value.size() && IsSpace(value[k])) ++k;
  *rest = EndValue(value.substr(k));
  // \" in a word is a quote.
  for (std::size_t at = word.find("\\\""); at != std::string::npos; at = word.find("\\\"", at + 1)) word.erase(at, 1);
  return word;
}

std::optional<std::string> Lookup(const EnvironmentLookup& environment, const std::string& name) {
  return environment ? environment(name) : std::nullopt;
}

// %NAME% replaced by the environment variable NAME (nothing when unset),
// pair by pair from the left, then a leading "~" or "~/" by $HOME.
std::string ExpandEnvironment(std::string text, const EnvironmentLookup& environment) {
  if (text.size() > 1) {
    std::size_t from = 0;
    for (;;) {
      std::size_t open = text.find('%', from);
      if (open == std::string::npos) break;
      std::size_t close = text.find('%', open + 1);
      if (close == std::string::npos) break;
      std::string value = Lookup(environment, text.substr(open + 1, close - open - 1)).value_or("");
      text.replace(open, close - open + 1, value);
      // GoldED+ searches again from the start, so that a value holding a
      // '%' would be looked into (and one holding its own name again and
      // again); here a value is taken as it is.
      from = open + value.size();
    }
  }
  if (!text.empty() && text[0] == '~' && (text.size() == 1 || text[1] == '/' || text[1] == '\\')) {
    std::optional<std::string> home = Lookup(environment, "HOME");
    if (home && !home->empty()) text = *home + text.substr(1);
  }
  return text;
}

bool IsSlash(char c) { return c == '/' || c == '\\'; }

class GoldedReader {
 public:
  GoldedReader(AreaList& list, const GoldedContext& context, SourceReporter& reporter)
      : list_(list), context_(context), reporter_(reporter) {}

  bool ReadMain(const std::string& fileName) {
    std::string text;
    if (!ReadTextFile(fileName, &text, reporter_)) return false;
    reporter_.Message("Reading GoldED+ config " + fileName + "..");
    std::size_t slash = fileName.find_last_of("/\\");
    directory_ = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    included_.Add(fileName);
    ReadLines(fileName, text);
    return true;
  }

 private:
  struct Place {
    std::string_view file;
    std::size_t line;
  };

  void Message(const Place& place, std::string_view what) {
    reporter_.Problem(LineMessage(place.file, place.line, what));
  }

  // Whether IF's word holds on this platform.
  bool Holds(std::string_view word) const {
    bool windows = context_.os == "WIN";
    for (const char* w : {"OS/2", "OS2", "386", "DOS", "DPMI32", "SPELL"}) {
      if (EqualsIgnoringCase(word, w)) return false;
    }
    for (const char* w : {"NT", "W32", "WIN32"}) {
      if (EqualsIgnoringCase(word, w)) return windows;
    }
    for (const char* w : {"LINUX", "UNIX"}) {
      if (EqualsIgnoringCase(word, w)) return !windows;
    }
    for (const char* w : {"FIREBIRD", "ASA", "PLUS", "YES", "TRUE", "ON"}) {
      if (EqualsIgnoringCase(word, w)) return true;
    }
    // As atoi reads it: blanks, a sign, then digits.
    std::size_t i = 0;
    while (i < word.size() && IsSpace(word[i])) ++i;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
      if (word[i] != '0') return true;
    }
    return false;
  }

  void ReadLines(const std::string& fileName, std::string_view text) {
    bool ignoring = false;  // this file's own, as GoldED+ keeps it per file
    std::vector<std::string_view> lines = TextLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      Place place{fileName, i + 1};
      std::string line(lines[i]);
      for (char& c : line) {
        if (c == '\t') c = ' ';
      }
      std::size_t start = 0;
      while (start < line.size() && IsSpace(line[start])) ++start;
      if (start >= line.size() || !IsAsciiLetter(line[start])) continue;
      std::string_view value = std::string_view(line).substr(start);
      std::string keyword = AsciiLower(NextWord(&value));
      if (keyword == "if") {
        if (inIf_) Message(place, "IF inside an IF (IFs do not nest)");
        inIf_ = true;
        ifHolds_ = Holds(value);
        ignoring = !ifHolds_;
      } else if (keyword == "elif" || keyword == "elseif") {
        if (!inIf_ || inElse_) Message(place, "misplaced " + AsciiUpper(keyword));
        if (ifHolds_) {
          ignoring = true;
        } else {
          ifHolds_ = Holds(value);
          ignoring = !ifHolds_;
        }
      } else if (keyword == "else") {
        if (!inIf_ || inElse_) Message(place, "misplaced ELSE");
        inElse_ = true;
        ifHolds_ = !ifHolds_;
        ignoring = !ifHolds_;
      } else if (keyword == "endif") {
        if (!inIf_) Message(place, "misplaced ENDIF");
        ignoring = false;
        inIf_ = inElse_ = false;
      } else if (keyword == "ignore") {
        ignoring = !ignoring;
      } else if (ignoring) {
        continue;
      } else if (keyword == "include") {
        ReadInclude(place, std::string(value));
      } else if (keyword == "areadef") {
        ReadAreaDef(place, value);
      } else if (keyword == "areafile") {
        ReadAreaFile(place, value);
      }
    }
  }

  static std::string AsciiUpper(std::string text) {
    for (char& c : text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    }
    return text;
  }

  void ReadInclude(const Place& place, const std::string& value) {
    std::string name = ExpandEnvironment(value, context_.environment);
    if (name.empty()) {
      Message(place, "INCLUDE without a file name, passed over");
      return;
    }
#ifndef _WIN32
    for (char& c : name) {
      if (c == '\\') c = '/';
    }
#endif
    if (!IsSlash(name[0]) && !PathFromUtf8(name).is_absolute()) name = directory_ + name;
    std::string text, why;
    if (!included_.Read(name, &text, &why, reporter_)) {
      Message(place, why + ", passed over");
      return;
    }
    ReadLines(name, text);
  }

  void ReadAreaDef(const Place& place, std::string_view value) {
    std::string echoid = NextWord(&value);
    NextWord(&value);  // description
    NextWord(&value);  // group
    std::string type = NextWord(&value);
    std::string format = NextWord(&value);
    std::string path = NextWord(&value);
    if (echoid.empty()) {
      Message(place, "AREADEF without an echoid, line passed over");
      return;
    }
    bool knownType = false;
    for (const char* t : {"NET", "ECHO", "LOCAL", "EMAIL", "NEWS"}) knownType = knownType || EqualsIgnoringCase(type, t);
    if (!knownType) {
      Message(place, "AREADEF " + echoid + ": unknown area type \"" + type + "\", line passed over");
      return;
    }
    std::optional<AreaFormat> taken;
    if (EqualsIgnoringCase(format, "JAM")) {
      taken = AreaFormat::kJam;
    } else if (EqualsIgnoringCase(format, "SQUISH")) {
      taken = AreaFormat::kSquish;
    } else {
      // *.MSG bases in one directory: counted among the areas passed over.
      for (const char* f : {"FIDO", "OPUS", "SDMSG", "FTS1", "FTSC"}) {
        if (EqualsIgnoringCase(format, f)) {
          reporter_.AreaPassedOver(SkippedType::kMsg, echoid);
          return;
        }
      }
      bool known = false;
      for (const char* f : {"SEP", "QBBS", "HUDSON", "GOLD", "GOLDBASE", "EZYCOM", "PCB", "PCBOARD", "WCAT",
                            "WILDCAT", "XBBS", "SMB"}) {
        known = known || EqualsIgnoringCase(format, f);
      }
      if (!known) Message(place, "AREADEF " + echoid + ": unknown message base format \"" + format + "\", line passed over");
      return;
    }
    if (path.empty()) {
      Message(place, "AREADEF " + echoid + " without a path, line passed over");
      return;
    }
    if (IsSlash(path.back())) path.pop_back();
    path = ExpandEnvironment(path, context_.environment);
    if (path.empty()) {
      Message(place, "AREADEF " + echoid + " without a path, line passed over");
      return;
    }
    AddArea(list_, echoid, path, *taken);
  }

  void ReadAreaFile(const Place& place, std::string_view rawValue) {
    std::string expanded = ExpandEnvironment(std::string(rawValue), context_.environment);
    std::string_view value = expanded;
    std::string kind = NextWord(&value);
    if (kind.empty()) {
      Message(place, "AREAFILE without a kind, passed over");
      return;
    }
    std::optional<std::string> file;
    for (std::string_view rest = value; !rest.empty();) {
      std::string word = NextWord(&rest);
      if (!word.empty() && word[0] != '-') file = word;
    }
    ReadOutcome outcome;
    std::string name;
    if (EqualsIgnoringCase(kind, "Fidoconfig")) {
      name = file ? *file
                  : DefaultSourceFile(Lookup(context_.environment, kFidoconfigVariable), kFidoconfigDefaultFiles);
      outcome = ReadFidoconfig(list_, name, FidoconfigContext{context_.environment, context_.os}, reporter_);
    } else if (EqualsIgnoringCase(kind, "Crashmail") || EqualsIgnoringCase(kind, "CrashEcho")) {
      name = file ? *file
                  : DefaultSourceFile(Lookup(context_.environment, kCrashMailVariable), kCrashMailDefaultFiles);
      outcome = ReadCrashMailPrefs(list_, name, reporter_);
    } else {
      Message(place, "AREAFILE " + kind + " is not read (only Fidoconfig and Crashmail are), passed over");
      return;
    }
    if (!outcome.opened) Message(place, "AREAFILE " + kind + ": can't open " + name + ", passed over");
  }

  AreaList& list_;
  const GoldedContext& context_;
  SourceReporter& reporter_;
  std::string directory_;  // of the main file, with its separator; "" for the current one
  IncludedFiles included_;
  // GoldED+ keeps one IF for the whole configuration, across its files.
  bool inIf_ = false;
  bool inElse_ = false;
  bool ifHolds_ = false;
};

}  // namespace

std::string DefaultGoldedFile(const EnvironmentLookup& environment,
                              const std::function<bool(const std::string&)>& exists,
                              const std::function<bool(const std::string&)>& isDirectory) {
  // A name found as GoldED+'s FindCfg finds it: a file, or a directory that
  // holds golded.conf or golded.cfg.
  auto find = [&](const std::string& name) -> std::optional<std::string> {
    if (name.empty()) return std::nullopt;
    if (!isDirectory(name)) {
      if (exists(name)) return name;
      return std::nullopt;
    }
    std::string dir = IsSlash(name.back()) ? name : name + "/";
    for (const char* file : {"golded.conf", "golded.cfg"}) {
      if (exists(dir + file)) return dir + file;
    }
    return std::nullopt;
  };
  for (const char* variable : {"GOLDED", "GED"}) {
    std::optional<std::string> value = Lookup(environment, variable);
    if (value && !value->empty()) {
      if (std::optional<std::string> found = find(*value)) return *found;
      break;  // GoldED+ takes the first variable that is set, found or not
    }
  }
  std::optional<std::string> home = Lookup(environment, "HOME");
  if (home && !home->empty()) {
    for (const char* dir : {"/fido/etc/", "/ftn/etc/", "/.golded/"}) {
      if (std::optional<std::string> found = find(*home + dir)) return *found;
    }
  }
  for (const char* file : {"golded.conf", "golded.cfg"}) {
    if (exists(file)) return file;
  }
  return "golded.cfg";
}

ReadOutcome ReadGoldedConfig(AreaList& list, const std::string& fileName, const GoldedContext& context,
                             SourceReporter& reporter) {
  ReadOutcome outcome;
  GoldedReader reader(list, context, reporter);
  outcome.opened = reader.ReadMain(fileName);
  return outcome;
}

}  // namespace quarvel
