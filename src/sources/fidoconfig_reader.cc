// SPDX-License-Identifier: MIT
// --fidoconfig[=FILE]: Husky's fidoconfig, the configuration of hpt,
// hptutil, GoldED+ and the other Husky programs (default: $FIDOCONFIG, else
// /etc/fido/config, else /usr/local/etc/fido/config), read as fidoconfig
// itself reads it, as far as the area lines go.
//
// Lines:
// - Lines end at LF; every CR is dropped wherever it stands, as fidoconfig
//   reads a line byte by byte and passes CRs over. A line that ends in a
//   blank and a backslash goes on with the next line (the backslash is
//   dropped, the blank kept); messages name the line where it began.
// - Leading white space is passed over. The comment character (default '#',
//   changed by "commentChar C", C one of !#$%;) starts a comment at the start
//   of a line, or where it has a blank or tab before it and white space or
//   the line end after it: "x#y" is no comment. Trailing white space goes.
// - Keywords are case-insensitive; keywords other than those below are
//   passed over. The words that steer the reading (if, ifdef, ifndef,
//   elseif, elif, else, endif, set, include, commentChar) are found in the
//   line as written, as fidoconfig finds them, by their first letters: "if ",
//   "ifdef ", "ifndef ", "elseif ", "elif " and "set " with a blank after
//   them ("elseif" and a tab is an else, "elif" and a tab an ordinary line),
//   "else", "endif" and "include" as the start of any word ("elsewhere" is
//   an else, "includeinc.cfg" includes inc.cfg), commentChar with white
//   space after it. Every other keyword is taken once the variables are
//   replaced, so that a variable may hold it.
//
// Variables:
// - "set NAME=value" (value in double quotes: the quotes go; an empty value
//   removes the variable). "[NAME]" in a line is replaced by the variable's
//   value (names case-insensitive), else by the environment variable NAME,
//   else by nothing. [OS] is UNIX (WIN on Windows), [module] is hpt,
//   [configdir] is the main file's directory with its trailing separator
//   ("./" when the name has none). "[[]", "[`]", "[\"]", "[']" and "[C]"
//   for the comment character C give the character itself. A '[' with no
//   ']' after it is kept as it is.
// - A command's output in backticks (`cmd`) is never run: such a line is a
//   message and is passed over; a conditional that holds one counts as false.
//
// Conditions (evaluated even inside a false branch, as fidoconfig does):
// - "if EXPR", "if not EXPR", "elseif EXPR" (or "elif"), "else", "endif";
//   "ifdef NAME", "ifndef NAME" (defined: set, or in the environment).
// - EXPR is A==B or A!=B (compared without case), A=~PATTERN or A!~PATTERN
//   ('*' any run of characters, '?' one, without case). The operator is the
//   first ==, !=, =~ or !~ outside double quotes; quotes stay part of A and
//   B. An EXPR without an operator is a message and counts as false.
// - =~ holds when A does NOT match PATTERN, and !~ when it does: fidoconfig
//   turns the result over on a match, against its own documentation, and hpt
//   tosses by what fidoconfig does, so the areas it fills are these.
// - A word that starts like a condition but is none (if, ifdef or ifndef
//   alone or with a tab after it) is a message and is passed over.
// - An else, elseif or endif without its if is a message and is passed over.
//
// include FILE: the file is read in place of the line. A relative FILE is
// taken from the current directory, as fidoconfig takes it. A file read a
// second time (the main file too, whatever name reaches it), and a file that
// cannot be opened, are a message and the line is passed over.
//
// Areas: EchoArea, LocalArea, NetmailArea (or NetArea), BadArea, DupeArea,
// then TAG PATH [options] [links]:
// - TAG may be in double quotes, which go. PATH must hold '/' or '\', or be
//   "passthrough" in any case (no base, not taken); otherwise the line is a
//   message, unless the defaults are passthrough (then there is no path).
// - Options start with '-', case-insensitive: "-b jam|squish|msg" (the value
//   in any case; after passthrough it changes nothing), "-pass" (passthrough),
//   "-d DESCRIPTION" (a description in double quotes may span blanks).
//   Other options and the links are passed over. A -b without a valid type,
//   or a -d without a description, is a message and the line is passed over.
// - The base type without -b: EchoArea, BadArea and DupeArea take the echo
//   area defaults; NetmailArea and LocalArea always start from Squish. The
//   defaults are Squish until an EchoAreaDefaults line appears. Every
//   EchoAreaDefaults line first resets them to MSG (not passthrough), then
//   takes its own words: "passthrough", options as above, links passed over;
//   one that starts with OFF, or has no words, only resets.
// - "AreaGroup NAME PATTERNS" (patterns split at blanks, tabs and commas;
//   NAME without case; a second line for a NAME adds its patterns) and
//   "AreaGroupDefaults NAME OPTIONS": an EchoArea, BadArea or DupeArea whose
//   tag as written matches a pattern of a group (the groups in the order
//   they were first named, their patterns in order) starts from that group's
//   defaults instead of the echo area defaults. AreaGroupDefaults takes the
//   echo area defaults as they stand then, plus its own options; a group
//   without AreaGroupDefaults gives all-zero defaults, that is Squish.
// - BadArea and DupeArea name one area each: a later line replaces the
//   earlier one, which is then not taken; the one kept stands where its
//   line is.
// - A path that starts with "~/" (or "~\") starts in the home directory
//   ($HOME), as fidoconfig expands its own default directory; without HOME
//   it is taken as written. The same holds for the file of an include.
// - Only areas of type JAM or Squish that are not passthrough are taken, each
//   with its format: the tag as written, the path as written (the base path
//   without extension), in file order with includes in place. *.MSG areas
//   are passed over.
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sources/area_sources.h"
#include "sources/included_files.h"
#include "sources/text_file.h"
#include "platform/utf8_path.h"
#include "platform/file.h"

namespace quarvel {

namespace {

constexpr std::string_view kCommentCharacters = "!#$%;";

// The longest a line may grow by its variables. fidoconfig sets no bound;
// this one is far beyond any real line and keeps a value that holds itself
// twice over (which doubles with every line) from filling the memory.
constexpr std::size_t kExpandedLineLimit = 1024 * 1024;

enum class BaseType { kSquish, kJam, kMsg };

// What an area takes from its defaults, and what its options change.
struct AreaKind {
  BaseType type = BaseType::kSquish;
  bool passthrough = false;
};

// Words of a line split at runs of blanks and tabs, taken one by one as
// fidoconfig's strtok calls take them.
class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}
  std::optional<std::string_view> Next() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return std::nullopt;
    std::size_t begin = pos_;
    while (pos_ < text_.size() && !IsBlank(text_[pos_])) ++pos_;
    return text_.substr(begin, pos_ - begin);
  }
  // What follows the words taken so far, leading blanks passed over.
  std::string_view Rest() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    return text_.substr(pos_);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// `text` matches `pattern` ('*' any run, '?' any one character), ASCII
// letters without case. Linear backtracking over the last '*' only, so no
// pattern takes more than length times length steps.
bool WildcardMatch(std::string_view text, std::string_view pattern) {
  auto same = [](char a, char b) { return EqualsIgnoringCase(std::string_view(&a, 1), std::string_view(&b, 1)); };
  std::size_t t = 0, p = 0;
  std::size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], text[t])))) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

class FidoconfigReader {
 public:
  FidoconfigReader(AreaList& list, const FidoconfigContext& context, SourceReporter& reporter)
      : list_(list), context_(context), reporter_(reporter) {}

  // Reads the main file. Returns false when it cannot be opened.
  bool ReadMain(const std::string& fileName) {
    std::string text;
    if (!ReadTextFile(fileName, &text, reporter_)) return false;
    reporter_.Message("Reading fidoconfig " + fileName + "..");
    std::size_t slash = fileName.find_last_of("/\\");
    SetVariable("configdir", slash == std::string::npos ? std::string("./") : fileName.substr(0, slash + 1));
    SetVariable("OS", context_.os);
    SetVariable("module", "hpt");
    for (const char* escape : {"[", "`", "\"", "'", "#"}) SetVariable(escape, escape);
    included_.Add(fileName);
    ReadLines(fileName, text);
    return true;
  }

 private:
  struct Condition {
    bool state = true;
    bool inElse = false;
    bool wasTrue = true;
  };

  // Where the line being read stands, for its messages.
  struct Place {
    std::string_view file;
    std::size_t line;
  };

  void Message(const Place& place, std::string_view what) {
    reporter_.Problem(LineMessage(place.file, place.line, what));
  }

  void ReadLines(const std::string& fileName, std::string_view text) {
    std::vector<std::string> lines;
    for (std::string_view line : TextLines(text)) {
      std::string kept(line);
      std::erase(kept, '\r');
      lines.push_back(std::move(kept));
    }
    std::size_t i = 0;
    while (i < lines.size()) {
      Place place{fileName, i + 1};
      std::string line = std::move(lines[i++]);
      // " \" at the end: the next line goes on this one.
      while (line.size() >= 2 && line.back() == '\\' && line[line.size() - 2] == ' ' && i < lines.size()) {
        line.pop_back();
        line.append(lines[i++]);
      }
      if (line.size() >= 2 && line.back() == '\\' && line[line.size() - 2] == ' ') line.pop_back();
      ReadLine(place, line);
    }
  }

  // Cuts a comment off `line` (leading white space already gone) and the
  // trailing white space.
  std::string_view StripComment(std::string_view line) const {
    if (line.empty()) return line;
    if (line[0] == commentChar_) return {};
    for (std::size_t i = 1; i < line.size(); ++i) {
      if (line[i] != commentChar_) continue;
      if (IsBlank(line[i - 1]) && (i + 1 == line.size() || IsSpace(line[i + 1]))) {
        line = line.substr(0, i - 1);
        break;
      }
    }
    while (!line.empty() && IsSpace(line.back())) line.remove_suffix(1);
    return line;
  }

  // Lines count only where every open condition holds.
  bool Active() const { return falseConditions_ == 0; }

  void SetState(Condition& condition, bool state) {
    if (condition.state != state) falseConditions_ += state ? -1 : 1;
    condition.state = state;
  }

  void PushCondition(bool state) {
    conditions_.push_back(Condition{true, false, state});
    SetState(conditions_.back(), state);
  }

  void PopCondition() {
    SetState(conditions_.back(), true);
    conditions_.pop_back();
  }

  // The words that steer the reading, found in a line as fidoconfig finds
  // them: by the letters the line starts with, in this order.
  enum class Steer { kNone, kIf, kIfdef, kIfndef, kElseif, kElse, kEndif, kSet, kInclude, kCommentChar };

  static bool StartsWith(std::string_view line, std::string_view start) {
    return line.size() >= start.size() && EqualsIgnoringCase(line.substr(0, start.size()), start);
  }

  // Which steering word `line` starts with, and how many letters it takes
  // (what follows is its argument).
  static Steer FindSteer(std::string_view line, std::size_t* length) {
    struct Start {
      std::string_view letters;
      Steer steer;
    };
    static constexpr Start kStarts[] = {
        {"if ", Steer::kIf},         {"ifdef ", Steer::kIfdef}, {"ifndef ", Steer::kIfndef},
        {"elseif ", Steer::kElseif}, {"elif ", Steer::kElseif}, {"else", Steer::kElse},
        {"endif", Steer::kEndif},
    };
    for (const Start& start : kStarts) {
      if (StartsWith(line, start.letters)) {
        *length = start.letters.size();
        return start.steer;
      }
    }
    return Steer::kNone;
  }

  void ReadLine(const Place& place, std::string_view raw) {
    while (!raw.empty() && IsSpace(raw.front())) raw.remove_prefix(1);
    std::string_view line = StripComment(raw);
    if (line.empty()) return;
    std::size_t length = 0;
    Steer steer = FindSteer(line, &length);
    std::string written(line.substr(0, length));
    while (!written.empty() && IsBlank(written.back())) written.pop_back();

    if (steer == Steer::kIf || steer == Steer::kIfdef || steer == Steer::kIfndef || steer == Steer::kElseif) {
      std::string expanded;
      bool expandedOk = ExpandOrSay(place, line, &expanded, "; the condition counts as false");
      std::string_view rest = expandedOk ? std::string_view(expanded).substr(length) : std::string_view();
      if (steer == Steer::kElseif) {
        if (conditions_.empty() || conditions_.back().inElse) {
          Message(place, "misplaced " + written + ", passed over");
          return;
        }
        Condition& top = conditions_.back();
        if (top.wasTrue) {
          SetState(top, false);
        } else {
          top.wasTrue = expandedOk && Evaluate(place, rest);
          SetState(top, top.wasTrue);
        }
        return;
      }
      bool state;
      if (steer == Steer::kIf) {
        state = expandedOk && Evaluate(place, rest);
      } else {
        std::string_view name = TrimSpace(rest);
        if (expandedOk && name.empty()) {
          Message(place, written + " without a name, passed over");
          return;
        }
        state = expandedOk && Variable(std::string(name)).has_value();
        if (steer == Steer::kIfndef && expandedOk) state = !state;
      }
      PushCondition(state);
      return;
    }
    if (steer == Steer::kElse) {
      if (conditions_.empty() || conditions_.back().inElse) {
        Message(place, "misplaced " + written + ", passed over");
        return;
      }
      Condition& top = conditions_.back();
      top.inElse = true;
      SetState(top, !top.wasTrue);
      return;
    }
    if (steer == Steer::kEndif) {
      if (conditions_.empty()) {
        Message(place, "misplaced " + written + ", passed over");
        return;
      }
      PopCondition();
      return;
    }
    // The first word as blanks and tabs end it, for what is no steering
    // word by fidoconfig's letters.
    std::string firstWord(Words(line).Next().value_or(""));
    std::string lowerFirst = AsciiLower(firstWord);
    if (lowerFirst == "if" || lowerFirst == "ifdef" || lowerFirst == "ifndef") {
      // fidoconfig takes a condition only with a blank after its word; this
      // one would be refused as an unknown keyword.
      if (line.size() == firstWord.size()) {
        Message(place, firstWord + (lowerFirst == "if" ? " without an expression" : " without a name") +
                           ", passed over");
      } else {
        Message(place, firstWord + " without a blank after it is no condition, passed over");
      }
      return;
    }
    if (!Active()) return;

    if (StartsWith(line, "set ")) {
      std::string expanded;
      if (!ExpandOrSay(place, line, &expanded, ", line passed over")) return;
      ReadSet(place, std::string_view(expanded).substr(4));
      return;
    }
    if (StartsWith(line, "include")) {
      std::string expanded;
      if (!ExpandOrSay(place, line, &expanded, ", line passed over")) return;
      std::string_view name = std::string_view(expanded).substr(7);
      while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
      ReadInclude(place, HomeExpanded(TrimSpace(name)));
      return;
    }
    if (StartsWith(line, "commentchar") && (line.size() == 11 || IsSpace(line[11]))) {
      std::string_view rest = TrimSpace(line.substr(11));
      if (rest.empty()) {
        Message(place, firstWord + " without a character, passed over");
      } else if (kCommentCharacters.find(rest[0]) == std::string_view::npos) {
        Message(place, "'" + std::string(1, rest[0]) + "' is no comment character (one of " +
                           std::string(kCommentCharacters) + "), passed over");
      } else {
        RemoveVariable(std::string(1, commentChar_));
        commentChar_ = rest[0];
        SetVariable(std::string(1, commentChar_), std::string(1, commentChar_));
      }
      return;
    }

    // Every other keyword is the first word once the variables are in.
    std::string expanded;
    if (!ExpandOrSay(place, line, &expanded, ", line passed over")) return;
    Words expandedWords(expanded);
    std::string keywordWritten(expandedWords.Next().value_or(""));
    std::string keyword = AsciiLower(keywordWritten);
    if (keyword == "echoareadefaults") {
      ReadDefaults(place, expandedWords);
    } else if (keyword == "areagroup") {
      ReadGroup(place, keywordWritten, expandedWords.Rest());
    } else if (keyword == "areagroupdefaults") {
      ReadGroupDefaults(place, keywordWritten, expandedWords.Rest());
    } else if (keyword == "echoarea") {
      ReadArea(place, keywordWritten, expandedWords, Slot::kEcho);
    } else if (keyword == "badarea") {
      ReadArea(place, keywordWritten, expandedWords, Slot::kBad);
    } else if (keyword == "dupearea") {
      ReadArea(place, keywordWritten, expandedWords, Slot::kDupe);
    } else if (keyword == "localarea" || keyword == "netmailarea" || keyword == "netarea") {
      ReadArea(place, keywordWritten, expandedWords, Slot::kOwnDefaults);
    }
  }

  enum class Expansion { kDone, kCommand, kTooLong };

  // Writes `line` with every [NAME] replaced into *out. kCommand: the line
  // holds a command in backticks. kTooLong: the variables would make the
  // line longer than any configuration line (values that hold themselves
  // twice over double with every line).
  Expansion Expand(std::string_view line, std::string* out) const {
    out->clear();
    // Where the last ']' and '`' stand: a '[' or '`' after them has no
    // partner, and no search runs past them.
    std::size_t lastClose = line.rfind(']');
    std::size_t lastTick = line.rfind('`');
    for (std::size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (c == '`' && lastTick != std::string_view::npos && i < lastTick) return Expansion::kCommand;
      if (c == '[' && lastClose != std::string_view::npos && i < lastClose) {
        std::size_t close = line.find(']', i + 1);
        if (std::optional<std::string> value = Variable(std::string(line.substr(i + 1, close - i - 1)))) {
          if (out->size() + value->size() > std::max(kExpandedLineLimit, line.size())) return Expansion::kTooLong;
          out->append(*value);
        }
        i = close;
        continue;
      }
      out->push_back(c);
    }
    return Expansion::kDone;
  }

  // Expand for a line that is passed over unless it expands; false after
  // the message.
  bool ExpandOrSay(const Place& place, std::string_view line, std::string* out, const char* passedOver) {
    switch (Expand(line, out)) {
      case Expansion::kDone:
        return true;
      case Expansion::kCommand:
        Message(place, std::string("command substitution is not run") + passedOver);
        return false;
      case Expansion::kTooLong:
        Message(place, "line longer than " + std::to_string(kExpandedLineLimit) +
                           " bytes once its variables are replaced" + passedOver);
        return false;
    }
    return false;
  }

  std::optional<std::string> Variable(const std::string& name) const {
    auto found = variables_.find(AsciiLower(name));
    if (found != variables_.end()) return found->second;
    if (context_.environment) return context_.environment(name);
    return std::nullopt;
  }

  void SetVariable(const std::string& name, const std::string& value) {
    if (value.empty()) {
      RemoveVariable(name);
    } else {
      variables_[AsciiLower(name)] = value;
    }
  }

  void RemoveVariable(const std::string& name) { variables_.erase(AsciiLower(name)); }

  // A==B, A!=B, A=~PATTERN, A!~PATTERN, each after an optional "not ".
  bool Evaluate(const Place& place, std::string_view expression) {
    std::string_view text = TrimSpace(expression);
    bool result = true;
    if (text.size() >= 4 && EqualsIgnoringCase(text.substr(0, 3), "not") && IsSpace(text[3])) {
      result = false;
      text = TrimSpace(text.substr(4));
    }
    bool quoted = false;
    std::size_t op = std::string_view::npos;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == '\\' && (text[i + 1] == '\\' || text[i + 1] == '"')) {
        ++i;
        continue;
      }
      if (text[i] == '"') {
        quoted = !quoted;
        continue;
      }
      if (!quoted && (text[i] == '=' || text[i] == '!') && (text[i + 1] == '=' || text[i + 1] == '~')) {
        op = i;
        break;
      }
    }
    if (op == std::string_view::npos) {
      Message(place, "bad if expression '" + std::string(expression) + "', counts as false");
      return false;
    }
    if (text[op] == '!') result = !result;
    std::string_view left = TrimSpace(text.substr(0, op));
    std::string_view right = TrimSpace(text.substr(op + 2));
    // The result turns over when == finds the two different, and when =~
    // finds a match: so =~ holds where the pattern does not match.
    bool turn = text[op + 1] == '~' ? WildcardMatch(left, right) : !EqualsIgnoringCase(left, right);
    return turn ? !result : result;
  }

  void ReadSet(const Place& place, std::string_view rest) {
    std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos) {
      Message(place, "set without '=', passed over");
      return;
    }
    std::string_view name = TrimSpace(rest.substr(0, equals));
    if (name.empty()) {
      Message(place, "set without a name, passed over");
      return;
    }
    std::string_view value = rest.substr(equals + 1);
    while (!value.empty() && IsSpace(value.front())) value.remove_prefix(1);
    if (!value.empty() && value.front() == '"') {
      // Up to the next quote that no backslash stands before.
      std::size_t end = 1;
      while (end < value.size() && !(value[end] == '"' && value[end - 1] != '\\')) ++end;
      value = value.substr(1, end - 1);
    }
    SetVariable(std::string(name), std::string(value));
  }

  void ReadInclude(const Place& place, const std::string& fileName) {
    if (fileName.empty()) {
      Message(place, "include without a file name, passed over");
      return;
    }
    std::string text, why;
    if (!included_.Read(fileName, &text, &why, reporter_)) {
      Message(place, why + ", passed over");
      return;
    }
    ReadLines(fileName, text);
  }

  // The options of an area or of the defaults, from the words after the path
  // on. Returns false (after the message) when the line is to be passed over.
  // `defaults`: the words of EchoAreaDefaults, where "passthrough" may stand
  // among the options.
  bool ReadOptions(const Place& place, Words& words, AreaKind& kind, bool defaults) {
    while (std::optional<std::string_view> word = words.Next()) {
      if ((*word)[0] != '-') {
        if (defaults && EqualsIgnoringCase(*word, "passthrough")) kind.passthrough = true;
        continue;  // a link, or a word fidoconfig would refuse
      }
      std::string option = AsciiLower(word->substr(1));
      if (option == "b") {
        std::optional<std::string_view> value = words.Next();
        if (!value) {
          Message(place, "-b without a base type, line passed over");
          return false;
        }
        if (kind.passthrough) continue;
        if (EqualsIgnoringCase(*value, "jam")) {
          kind.type = BaseType::kJam;
        } else if (EqualsIgnoringCase(*value, "squish")) {
          kind.type = BaseType::kSquish;
        } else if (EqualsIgnoringCase(*value, "msg")) {
          kind.type = BaseType::kMsg;
        } else {
          Message(place, "unknown base type '" + std::string(*value) + "' after -b, line passed over");
          return false;
        }
      } else if (option == "pass") {
        kind.passthrough = true;
      } else if (option == "d") {
        // One word, or words from one that starts with a quote to one that
        // ends with a quote.
        std::optional<std::string_view> first = words.Next();
        if (!first) {
          Message(place, "-d without a description, line passed over");
          return false;
        }
        bool quoted = first->front() == '"';
        std::string_view last = quoted && first->size() == 1 ? std::string_view() : *first;
        while (quoted && (last.empty() || last.back() != '"')) {
          std::optional<std::string_view> next = words.Next();
          if (!next) break;
          last = *next;
        }
      }
    }
    return true;
  }

  void ReadDefaults(const Place& place, Words& words) {
    defaults_ = AreaKind{BaseType::kMsg, false};
    ReadDefaultWords(place, words, defaults_);
  }

  // What follows EchoAreaDefaults or a group's name in AreaGroupDefaults.
  void ReadDefaultWords(const Place& place, Words& words, AreaKind& kind) {
    std::string_view rest = words.Rest();
    if (rest.empty() || StartsWith(rest, "off")) return;
    ReadOptions(place, words, kind, /*defaults=*/true);
  }

  struct Group {
    std::string name;
    std::vector<std::string> patterns;
    AreaKind defaults{BaseType::kSquish, false};  // all zero until AreaGroupDefaults
  };

  Group* FindGroup(std::string_view name) {
    for (Group& group : groups_) {
      if (EqualsIgnoringCase(group.name, name)) return &group;
    }
    return nullptr;
  }

  // The group name of AreaGroup and AreaGroupDefaults ends at the first
  // blank, or at the first tab when there is no blank, as fidoconfig cuts it.
  static bool SplitGroupName(std::string_view rest, std::string_view* name, std::string_view* after) {
    std::size_t end = rest.find(' ');
    if (end == std::string_view::npos) end = rest.find('\t');
    if (end == std::string_view::npos) return false;
    *name = rest.substr(0, end);
    *after = rest.substr(end);
    while (!after->empty() && IsBlank(after->front())) after->remove_prefix(1);
    return !after->empty();
  }

  void ReadGroup(const Place& place, const std::string& keyword, std::string_view rest) {
    if (rest.empty()) {
      Message(place, keyword + " without a group name, line passed over");
      return;
    }
    std::string_view name, patterns;
    if (!SplitGroupName(rest, &name, &patterns)) {
      Message(place, keyword + " " + std::string(rest) + " without patterns, line passed over");
      return;
    }
    Group* group = FindGroup(name);
    if (group == nullptr) group = &groups_.emplace_back(Group{std::string(name), {}, {}});
    std::size_t i = 0;
    while (i < patterns.size()) {
      std::size_t end = patterns.find_first_of(" \t,", i);
      if (end == std::string_view::npos) end = patterns.size();
      if (end > i) group->patterns.emplace_back(patterns.substr(i, end - i));
      i = end + 1;
    }
  }

  void ReadGroupDefaults(const Place& place, const std::string& keyword, std::string_view rest) {
    if (rest.empty()) {
      Message(place, keyword + " without a group name, line passed over");
      return;
    }
    std::string_view name, options;
    if (!SplitGroupName(rest, &name, &options)) {
      Message(place, keyword + " " + std::string(rest) + " without options, line passed over");
      return;
    }
    Group* group = FindGroup(name);
    if (group == nullptr) {
      Message(place, keyword + " " + std::string(name) + ": no such group (AreaGroup names it first), line passed over");
      return;
    }
    AreaKind kind = defaults_;
    Words words(options);
    ReadDefaultWords(place, words, kind);
    group->defaults = kind;
  }

  // The group whose patterns `tag` matches first, if any.
  const Group* GroupFor(std::string_view tag) const {
    for (const Group& group : groups_) {
      for (const std::string& pattern : group.patterns) {
        if (WildcardMatch(tag, pattern)) return &group;
      }
    }
    return nullptr;
  }

  // "~/" at the start of a path: the home directory, when HOME is set.
  std::string HomeExpanded(std::string_view path) const {
    if (path.size() < 2 || path[0] != '~' || (path[1] != '/' && path[1] != '\\')) return std::string(path);
    std::optional<std::string> home = context_.environment ? context_.environment("HOME") : std::nullopt;
    if (!home || home->empty()) return std::string(path);
    return *home + std::string(path.substr(1));
  }

  // Where an area line puts its area: among the echo areas (echo area or
  // group defaults), as the one bad or dupe area (the same defaults; a later
  // line replaces it), or with defaults of its own (netmail and local areas,
  // which start from Squish).
  enum class Slot { kEcho, kBad, kDupe, kOwnDefaults };

  void ReadArea(const Place& place, const std::string& keyword, Words& words, Slot slot) {
    std::optional<std::string_view> tagWord = words.Next();
    if (!tagWord) {
      Message(place, keyword + " without an area tag, line passed over");
      return;
    }
    AreaKind kind;
    if (slot != Slot::kOwnDefaults) {
      const Group* group = GroupFor(*tagWord);
      kind = group ? group->defaults : defaults_;
    }
    std::string_view tag = *tagWord;
    if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"') tag = tag.substr(1, tag.size() - 2);
    std::string path;
    Words afterTag = words;
    std::optional<std::string_view> pathWord = words.Next();
    if (pathWord && EqualsIgnoringCase(*pathWord, "passthrough")) {
      kind.passthrough = true;
    } else if (pathWord && pathWord->find_first_of("/\\") != std::string_view::npos) {
      path = HomeExpanded(*pathWord);
    } else if (kind.passthrough) {
      words = afterTag;  // no path: what follows the tag are the options
    } else {
      Message(place, keyword + " " + std::string(tag) + " without a base path (one with / or \\), line passed over");
      return;
    }
    if (!ReadOptions(place, words, kind, /*defaults=*/false)) return;
    bool taken = !kind.passthrough && kind.type != BaseType::kMsg;
    if (!kind.passthrough && kind.type == BaseType::kMsg) reporter_.AreaPassedOver(SkippedType::kMsg, tag);
    if (slot == Slot::kBad || slot == Slot::kDupe) {
      std::optional<std::size_t>& kept = slot == Slot::kBad ? badIndex_ : dupeIndex_;
      std::optional<std::size_t>& other = slot == Slot::kBad ? dupeIndex_ : badIndex_;
      if (kept) {
        areas_.erase(areas_.begin() + static_cast<std::ptrdiff_t>(*kept));
        if (other && *other > *kept) --*other;
        kept.reset();
      }
      if (taken) kept = areas_.size();
    }
    if (taken) AddArea(areas_, tag, path, kind.type == BaseType::kJam ? AreaFormat::kJam : AreaFormat::kSquish);
  }

 public:
  // Hands the areas read over to the run's list, in their order.
  void Finish() {
    for (AreaEntry& entry : areas_) list_.push_back(std::move(entry));
    areas_.clear();
  }

 private:
  AreaList& list_;
  AreaList areas_;  // the areas read so far; a bad or dupe area may still go
  std::optional<std::size_t> badIndex_, dupeIndex_;  // in areas_
  std::vector<Group> groups_;
  const FidoconfigContext& context_;
  SourceReporter& reporter_;
  std::map<std::string, std::string> variables_;  // by lower-case name
  std::vector<Condition> conditions_;
  std::size_t falseConditions_ = 0;  // of conditions_
  IncludedFiles included_;
  AreaKind defaults_;
  char commentChar_ = '#';
};

}  // namespace

ReadOutcome ReadFidoconfig(AreaList& list, const std::string& fileName, const FidoconfigContext& context,
                           SourceReporter& reporter) {
  ReadOutcome outcome;
  FidoconfigReader reader(list, context, reporter);
  outcome.opened = reader.ReadMain(fileName);
  reader.Finish();
  return outcome;
}

}  // namespace quarvel
