// SPDX-License-Identifier: MIT
// Husky's fidoconfig read from small config trees written in the test's
// directory, which is the current directory while the reader runs (relative
// includes are taken from there). The main file is "config" unless a case
// says otherwise; every case lists the areas taken and every message shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "sources/area_sources.h"
#include "support/drain_areas.h"
#include "support/host.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

// Writes small fidoconfig trees, runs ReadFidoconfig on their main file and compares areas and
// messages in the order they were produced. ReadTree does the reading for all the tests: it
// supplies the operating system name and the environment, so the outcome does not depend on the
// host's variables. The table cases run inside their own temporary directory, because includes and
// message prefixes use relative names. The single tests after the table cover a missing file, the
// directory variable, links and the limit on line length.
struct FidoResult {
  bool opened = false;
  std::vector<TakenArea> areas;
  std::vector<std::string> messages;
};

// Reads `mainFile` with `environment` as the only environment variables.
FidoResult ReadTree(const std::string& mainFile, const std::map<std::string, std::string>& environment,
                    const std::string& os = "UNIX") {
  // The context carries everything the reader would otherwise take from the machine. OS is what
  // [OS] expands to, so a Windows config can be tested on any host.
  FidoconfigContext context;
  context.os = os;
  // The map is captured by copy, so the function does not depend on the caller's argument. It
  // returns no value for an unknown name rather than an empty text, which keeps unset apart from
  // set to nothing. HOME is unset unless a case gives it, and "~/msgb/t1" then stays as written.
  context.environment = [environment](const std::string& name) -> std::optional<std::string> {
    auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };
  CollectingSourceReporter reporter;
  AreaList list;
  ReadOutcome outcome = ReadFidoconfig(list, mainFile, context, reporter);
  // Holds for a missing main file as well: that shows in opened, not in the status.
  EXPECT_TRUE(outcome.status.ok());
  FidoResult result;
  result.opened = outcome.opened;
  result.areas = DrainAreas(list);
  result.messages = reporter.messages;
  return result;
}

// One tree with what reading it must give. The last two members have empty defaults, so a case
// without messages or variables can leave them out; one that needs variables but expects no
// messages writes an empty list in between, as the case about the home directory does.
struct FidoCase {
  const char* name;
  // Maps a path relative to the test's directory to the file's text; "config" must be among them,
  // as the test reads that name. Included files are looked up from the current directory, not from
  // the including file: in sub/one, "include sub/two" works and "include two" cannot be opened. A
  // file is read once, so a second include gives a message even when spelled "./sub/../sub/two".
  std::map<std::string, std::string> files;
  // An entry without a format means JAM. An echo area with no -b is Squish until an
  // EchoAreaDefaults line comes; each such line starts again from msg, so after a bare
  // "EchoAreaDefaults" the area F is not taken. An area matching an AreaGroup uses the group's
  // defaults instead, Squish if it has none: PLAIN.ONE is Squish although the general default is
  // JAM at that point. Netmail and local areas ignore both kinds of defaults.
  std::vector<TakenArea> areas;
  std::vector<std::string> messages{};  // after "Reading fidoconfig config.."
  // Consulted after the variables made with set. In the variables case [BASE] gives
  // "/var/spool/msg" while set, and the environment's "/env" once "set base=" has emptied it. A
  // name found in neither place becomes nothing, so "[UNSET]/c" is "/c". For ifdef, an emptied
  // variable with no environment value counts as undefined.
  std::map<std::string, std::string> environment{};
};

// Keeps the case name in failure output; without it GoogleTest would print the bytes of the
// struct, which holds maps and lists. It has to be in the struct's namespace to be found.
void PrintTo(const FidoCase& c, std::ostream* out) { *out << c.name; }

class FidoconfigTreeTest : public ::testing::TestWithParam<FidoCase> {};

// The final check looks for a file named "ran", which "touch ran" in the backtick case would
// create. The name is relative, so the check must be made while the test's directory is still the
// current one.
TEST_P(FidoconfigTreeTest, TakesTheJamAreasAndSaysWhatItPassesOver) {
  const FidoCase& c = GetParam();
  TempDir dir;
  // Stops the test here if the tree could not be written, since a missing included file would
  // otherwise look like a fault in the reader.
  ASSERT_TRUE(WriteTextFiles(dir.path(), c.files));
  // Declared after `dir` and so destroyed before it. It has to be in place before ReadTree, which
  // is given the bare name "config".
  CurrentDirectory inDir(dir.path());
  // The default OS applies, so [OS] is "UNIX" in every case of the table. Comparing with ==
  // ignores case, which is why "[OS]==unix" holds.
  FidoResult result = ReadTree("config", c.environment);
  ASSERT_TRUE(result.opened);
  // Order counts. Areas of an included file stand where the include line was: MAIN1, then those of
  // sub/one with sub/two nested in it, then MAIN2. A later BadArea or DupeArea replaces the
  // earlier one and takes its own line's place: BAD.1 disappears and BAD.5 comes last. A line with
  // a wrong base type is passed over with a message.
  EXPECT_EQ(result.areas, c.areas);
  std::vector<std::string> expected = {"Reading fidoconfig config.."};
  // Added after the opening line and compared as a whole, so an unexpected message fails a case
  // just as a missing one does.
  expected.insert(expected.end(), c.messages.begin(), c.messages.end());
  EXPECT_EQ(result.messages, expected);
  // Nothing a line says is ever run.
  EXPECT_FALSE(std::filesystem::exists("ran"));
}

// Some expectations here run against intuition. "=~" holds when the pattern does not match and
// "!~" when it does, so with UNIX "[OS]=~W?N" is true. Steering words are known by their first
// letters: "elsewhere" acts as else and "endif." as endif. They are looked for before variables
// are replaced, so "[IF] a==b" opens no condition and its endif is misplaced, while "[KW]" does
// work as EchoArea. With a tab after it, "elseif" acts as a plain else and "elif" as no keyword at
// all.
const FidoCase kCases[] = {
    {"DefaultsAreSquishUntilEchoAreaDefaultsAndEachOfThoseStartsFromMsg",
     {{"config",
       "EchoArea A /m/a\n"
       "EchoArea B /m/b -b jam\n"
       "EchoAreaDefaults -b Jam\n"
       "EchoArea C /m/c\n"
       "EchoArea D /m/d -b squish\n"
       "BadArea BAD /m/bad\n"
       "DupeArea DUPE /m/dupe -b msg\n"
       "EchoAreaDefaults OFF\n"
       "EchoArea E /m/e\n"
       "EchoAreaDefaults -b jam\n"
       "EchoAreaDefaults\n"
       "EchoArea F /m/f\n"
       "EchoAreaDefaults -d \"all areas\" -b JAM 2:5020/1\n"
       "DupeArea G /m/g\n"}},
     {{"A", "/m/a", AreaFormat::kSquish}, {"B", "/m/b"}, {"C", "/m/c"}, {"D", "/m/d", AreaFormat::kSquish}, {"BAD", "/m/bad"}, {"G", "/m/g"}}},
    {"NetmailAndLocalAreasNeverTakeTheDefaults",
     {{"config",
       "EchoAreaDefaults -b jam\n"
       "NetmailArea NETMAIL /m/net\n"
       "NetArea NET2 /m/net2 -b JAM\n"
       "LocalArea LOCAL /m/local\n"
       "LocalArea LOCAL2 /m/local2 -B jAm\n"
       "EchoArea ECHO /m/echo\n"}},
     {{"NETMAIL", "/m/net", AreaFormat::kSquish},
      {"NET2", "/m/net2"},
      {"LOCAL", "/m/local", AreaFormat::kSquish},
      {"LOCAL2", "/m/local2"},
      {"ECHO", "/m/echo"}}},
    {"BaseTypeInAnyCaseAndAWrongOneIsAMessage",
     {{"config",
       "EchoArea X /m/x -b JaM\n"
       "EchoArea Y /m/y -b jamx\n"
       "EchoArea Z /m/z -b\n"
       "ECHOAREA UP /m/up -B JAM\n"}},
     {{"X", "/m/x"}, {"UP", "/m/up"}},
     {"config:2: unknown base type 'jamx' after -b, line passed over",
      "config:3: -b without a base type, line passed over"}},
    {"QuotedTagLosesItsQuotes",
     {{"config",
       "EchoArea \"Quoted.Tag\" /m/q -b jam\n"
       "EchoArea \"half /m/h -b jam\n"
       "EchoArea \" /m/one -b jam\n"}},
     {{"Quoted.Tag", "/m/q"}, {"\"half", "/m/h"}, {"\"", "/m/one"}}},
    {"PassthroughAreasAreNotTaken",
     {{"config",
       "EchoArea P1 passthrough -b jam\n"
       "EchoArea P2 PassThrough\n"
       "EchoArea P3 /m/p3 -b jam -pass\n"
       "EchoArea P4 /m/p4 -PASS -b jam\n"
       "EchoAreaDefaults passthrough -b jam\n"
       "EchoArea P5\n"
       "EchoArea P6 -b jam 2:5020/1\n"
       "EchoArea P7 /m/p7 -b jam\n"
       "EchoAreaDefaults -b jam\n"
       "EchoArea T /m/t\n"
       "EchoArea NOPATH\n"}},
     {{"T", "/m/t"}},
     {"config:11: EchoArea NOPATH without a base path (one with / or \\), line passed over"}},
    {"SetVariablesThenEnvironmentThenNothing",
     {{"config",
       "set base=/var/spool/msg\n"
       "set Type = \"jam\"\n"
       "EchoArea A [BASE]/a -b [type]\n"
       "EchoArea B [HOMEVAR]/b -b jam\n"
       "EchoArea C [UNSET]/c -b jam\n"
       "set base=\n"
       "EchoArea D [base]/d -b jam\n"
       "EchoArea E[[]x] /m/e -b jam\n"
       "EchoArea [OS].[module] /m/os -b jam\n"
       "EchoArea CD [configdir]cd -b jam\n"
       "EchoArea HASH[#]1 /m/h -b jam\n"
       "EchoArea Q[\"][']B[`] /m/q -b jam\n"
       "EchoArea OPEN[x /m/open -b jam\n"
       "set nothing\n"
       "set =x\n"
       "set path=\"/quoted path\\\" part\" rest\n"
       "EchoArea QP [path]/x -b jam\n"}},
     {{"A", "/var/spool/msg/a"},
      {"B", "/home/fido/b"},
      {"C", "/c"},
      {"D", "/env/d"},
      {"E[x]", "/m/e"},
      {"UNIX.hpt", "/m/os"},
      {"CD", "./cd"},
      {"HASH#1", "/m/h"},
      {"Q\"'B`", "/m/q"},
      {"OPEN[x", "/m/open"},
      {"QP", "/quoted"}},
     {"config:14: set without '=', passed over", "config:15: set without a name, passed over"},
     {{"HOMEVAR", "/home/fido"}, {"base", "/env"}}},
    {"IfElseifElseAndTheirMistakes",
     {{"config",
       "if [OS]==unix\n"
       "EchoArea U /m/u -b jam\n"
       "elseif [OS]==WIN\n"
       "EchoArea W /m/w -b jam\n"
       "else\n"
       "EchoArea O /m/o -b jam\n"
       "endif\n"
       "if not [module]==hpt\n"
       "EchoArea NOTHPT /m/x -b jam\n"
       "endif\n"
       "if [module]!=HPT\n"
       "EchoArea NE /m/x -b jam\n"
       "else\n"
       "EchoArea ELSE1 /m/else1 -b jam\n"
       "endif\n"
       "if [OS]=~un*\n"
       "EchoArea WILD /m/wild -b jam\n"
       "endif\n"
       "if [OS]!~W?N\n"
       "EchoArea NOTWIN /m/notwin -b jam\n"
       "endif\n"
       "if x==y\n"
       "elif a==A\n"
       "EchoArea ELIF /m/elif -b jam\n"
       "elseif b==b\n"
       "EchoArea AFTERTRUE /m/x -b jam\n"
       "else\n"
       "EchoArea ELSE2 /m/x -b jam\n"
       "endif\n"
       "if nothing\n"
       "EchoArea BADEXPR /m/x -b jam\n"
       "endif\n"
       "if a==b\n"
       "if c==c\n"
       "EchoArea INNER /m/x -b jam\n"
       "endif\n"
       "set HIDDEN=1\n"
       "include not-there\n"
       "commentChar x\n"
       "else\n"
       "EchoArea OUTERELSE /m/outerelse -b jam\n"
       "endif\n"
       "ifdef HIDDEN\n"
       "EchoArea SETINFALSE /m/x -b jam\n"
       "endif\n"
       "else\n"
       "endif\n"
       "elseif a==a\n"}},
     {{"U", "/m/u"},
      {"ELSE1", "/m/else1"},
      {"ELIF", "/m/elif"},
      {"OUTERELSE", "/m/outerelse"}},
     {"config:30: bad if expression 'nothing', counts as false", "config:46: misplaced else, passed over",
      "config:47: misplaced endif, passed over", "config:48: misplaced elseif, passed over"}},
    {"IfdefSeesSetVariablesAndTheEnvironment",
     {{"config",
       "set LOCAL=yes\n"
       "ifdef LOCAL\n"
       "EchoArea A /m/a -b jam\n"
       "endif\n"
       "ifdef FROMENV\n"
       "EchoArea B /m/b -b jam\n"
       "endif\n"
       "ifndef MISSING\n"
       "EchoArea C /m/c -b jam\n"
       "endif\n"
       "ifdef MISSING\n"
       "EchoArea D /m/d -b jam\n"
       "endif\n"
       "set local=\n"
       "ifdef LOCAL\n"
       "EchoArea E /m/e -b jam\n"
       "endif\n"
       "ifdef\n"
       "EchoArea F /m/f -b jam\n"}},
     {{"A", "/m/a"}, {"B", "/m/b"}, {"C", "/m/c"}, {"F", "/m/f"}},
     {"config:18: ifdef without a name, passed over"},
     {{"FROMENV", "1"}}},
    {"IncludesAreReadInPlaceFromTheCurrentDirectoryOnce",
     {{"config",
       "EchoArea MAIN1 /m/main1 -b jam\n"
       "include sub/one\n"
       "EchoArea MAIN2 /m/main2 -b jam\n"
       "include sub/one\n"
       "include ./sub/../sub/two\n"
       "include config\n"
       "include nosuch\n"
       "include [configdir]sub/three\n"
       "include\n"},
      {"sub/one",
       "EchoArea ONE /m/one -b jam\n"
       "include sub/two\n"
       "include two\n"
       "EchoArea ONE.END /m/one.end -b jam\n"},
      {"sub/two", "EchoArea TWO /m/two -b\n"
                  "EchoArea TWO.B /m/two.b -b jam\n"},
      {"sub/three", "EchoArea THREE /m/three -b jam\n"}},
     {{"MAIN1", "/m/main1"},
      {"ONE", "/m/one"},
      {"TWO.B", "/m/two.b"},
      {"ONE.END", "/m/one.end"},
      {"MAIN2", "/m/main2"},
      {"THREE", "/m/three"}},
     {"sub/two:1: -b without a base type, line passed over", "sub/one:3: can't open include file two, passed over",
      "config:4: sub/one is included a second time, passed over",
      "config:5: ./sub/../sub/two is included a second time, passed over",
      "config:6: config is included a second time, passed over",
      "config:7: can't open include file nosuch, passed over", "config:9: include without a file name, passed over"}},
    {"CommentsNeedABlankBeforeAndWhiteSpaceAfter",
     {{"config",
       "# a comment\n"
       "   # an indented comment\n"
       "EchoArea A /m/a -b jam # trailing comment\n"
       "EchoArea x#y /m/b -b jam\n"
       "EchoArea C /m/c#1 -b jam\n"
       "EchoArea D /m/d -b jam #\n"
       "EchoArea E /m/e -b jam\t#\ttab before and after\n"
       "EchoArea F /m/f #-b jam\n"
       "EchoArea G /m/g # -b jam\n"
       "commentChar ;\n"
       "EchoArea H /m/h -b jam ; now a comment\n"
       "EchoArea I#2 /m/i -b jam # no longer a comment\n"
       "; a comment line\n"
       "# no comment line either\n"
       "commentChar x\n"
       "commentChar\n"
       "EchoArea J /m/j; -b jam\n"
       "EchoArea K /m/k -b jam;\n"}},
     {{"A", "/m/a"},
      {"x#y", "/m/b"},
      {"C", "/m/c#1"},
      {"D", "/m/d"},
      {"E", "/m/e"},
      {"F", "/m/f", AreaFormat::kSquish},
      {"G", "/m/g", AreaFormat::kSquish},
      {"H", "/m/h"},
      {"I#2", "/m/i"},
      {"J", "/m/j;"}},
     {"config:15: 'x' is no comment character (one of !#$%;), passed over",
      "config:16: commentChar without a character, passed over",
      "config:18: unknown base type 'jam;' after -b, line passed over"}},
    {"ABlankAndABackslashContinueTheLine",
     {{"config",
       "EchoArea LONG /m/long \\\n"
       "    -b jam\n"
       "EchoArea NOCONT /m/nc\\\n"
       "-b jam\n"
       "#EchoArea COMMENTED /m/x \\\n"
       "  -b jam\n"
       "EchoArea L3 /m/l3 \\\n"
       " \\\n"
       " -b jam\n"
       "EchoArea BAD /m/bad \\\n"
       " -b wrong\n"
       "EchoArea LAST /m/last -b jam \\\n"}},
     {{"LONG", "/m/long"}, {"NOCONT", "/m/nc\\", AreaFormat::kSquish}, {"L3", "/m/l3"}, {"LAST", "/m/last"}},
     {"config:10: unknown base type 'wrong' after -b, line passed over"}},
    {"BackticksAreNeverRun",
     {{"config",
       "EchoArea CMD `touch ran`/x -b jam\n"
       "set X=`touch ran`\n"
       "if `touch ran`==\n"
       "EchoArea INIF /m/inif -b jam\n"
       "else\n"
       "EchoArea INELSE /m/inelse -b jam\n"
       "endif\n"
       "EchoArea TICK /m/t`k -b jam\n"
       "EchoArea E[`]x /m/e -b jam\n"}},
     {{"INELSE", "/m/inelse"}, {"TICK", "/m/t`k"}, {"E`x", "/m/e"}},
     {"config:1: command substitution is not run, line passed over",
      "config:2: command substitution is not run, line passed over",
      "config:3: command substitution is not run; the condition counts as false"}},
    {"MalformedAreaLinesAreMessages",
     {{"config",
       "EchoArea\n"
       "EchoArea NOPATH\n"
       "EchoArea REL relative -b jam\n"
       "LocalArea DOS c:\\fido\\dos -b jam\n"
       "EchoArea DESC /m/desc -d \"a -b msg description\" -b jam\n"
       "EchoArea DESC2 /m/desc2 -b jam -d \"never -b msg closed\n"
       "EchoArea DESC3 /m/desc3 -b jam -d\n"
       "EchoArea DESC4 /m/desc4 -d one -b jam\n"
       "EchoArea DESC5 /m/desc5 -d \" spaced\" -b jam\n"
       "address 2:5020/1\n"
       "UnknownKeyword x y\n"}},
     {{"DOS", "c:\\fido\\dos"},
      {"DESC", "/m/desc"},
      {"DESC2", "/m/desc2"},
      {"DESC4", "/m/desc4"},
      {"DESC5", "/m/desc5"}},
     {"config:1: EchoArea without an area tag, line passed over",
      "config:2: EchoArea NOPATH without a base path (one with / or \\), line passed over",
      "config:3: EchoArea REL without a base path (one with / or \\), line passed over",
      "config:7: -d without a description, line passed over"}},
    {"CrLfLineEndsAndLeadingWhiteSpace",
     {{"config", "\t EchoArea CRLF /m/crlf -b jam\r\nEchoArea NEXT /m/next -b jam\r\n"}},
     {{"CRLF", "/m/crlf"}, {"NEXT", "/m/next"}}},
    // hpt's own reading, class by class; each file starts as a real one does.
    {"PatternOperatorsHoldAsFidoconfigsCodeTurnsThem",
     {{"config",
       "address 2:5020/1\n"
       "if [OS]=~UN*\n"
       "EchoArea M.1 msgb/m1 -b jam\n"
       "endif\n"
       "if [OS]=~W?N\n"
       "EchoArea M.2 msgb/m2 -b jam\n"
       "endif\n"
       "if [OS]!~un?x\n"
       "EchoArea M.3 msgb/m3 -b jam\n"
       "endif\n"
       "if [OS]!~WIN\n"
       "EchoArea M.4 msgb/m4 -b jam\n"
       "endif\n"
       "if not [OS]=~UN*\n"
       "EchoArea M.5 msgb/m5 -b jam\n"
       "endif\n"
       "if [OS]==unix\n"
       "EchoArea M.6 msgb/m6 -b jam\n"
       "endif\n"}},
     {{"M.2", "msgb/m2"}, {"M.3", "msgb/m3"}, {"M.5", "msgb/m5"}, {"M.6", "msgb/m6"}}},
    {"TheLastBadAreaAndDupeAreaWinWhereTheirLinesStand",
     {{"config",
       "address 2:5020/1\n"
       "BadArea BAD.1 msgb/bad1 -b jam\n"
       "DupeArea DUPE.1 msgb/dupe1 -b jam\n"
       "EchoArea E.1 msgb/e1 -b jam\n"
       "BadArea BAD.2 msgb/bad2 -b jam\n"
       "BadArea BAD.WRONG msgb/badw -b wrong\n"
       "EchoArea E.2 msgb/e2 -b jam\n"
       "DupeArea DUPE.2 msgb/dupe2 -b squish\n"
       "EchoArea E.3 msgb/e3 -b jam\n"
       "BadArea BAD.3 msgb/bad3 -b msg\n"
       "BadArea BAD.4 passthrough\n"
       "BadArea BAD.5 msgb/bad5 -b jam\n"}},
     {{"E.1", "msgb/e1"},
      {"E.2", "msgb/e2"},
      {"DUPE.2", "msgb/dupe2", AreaFormat::kSquish},
      {"E.3", "msgb/e3"},
      {"BAD.5", "msgb/bad5"}},
     {"config:6: unknown base type 'wrong' after -b, line passed over"}},
    // A group is matched against the tag as written, quotes and all.
    {"AreaGroupsGiveTheirAreasTheirOwnDefaults",
     {{"config",
       "address 2:5020/1\n"
       "EchoAreaDefaults -b jam\n"
       "AreaGroup RU ru.* su.*,xsu.*\n"
       "AreaGroup PLAIN plain.*\n"
       "AreaGroupDefaults RU -b msg\n"
       "AreaGroup ru \"q.*\"\n"
       "EchoArea RU.ONE msgb/ru1\n"
       "EchoArea Su.Two msgb/su2 -b jam\n"
       "EchoArea XSU.THREE msgb/xsu3\n"
       "EchoArea \"Q.QUOTED\" msgb/q\n"
       "EchoArea \"RU.QUOTED\" msgb/rq\n"
       "EchoArea PLAIN.ONE msgb/p1\n"
       "EchoArea PLAIN.TWO msgb/p2 -b jam\n"
       "BadArea PLAIN.BAD msgb/pbad\n"
       "EchoArea OTHER msgb/other\n"
       "NetmailArea ru.net msgb/net -b jam\n"
       "EchoAreaDefaults -b squish\n"
       "AreaGroup J j.*\n"
       "AreaGroupDefaults J passthrough\n"
       "EchoArea J.PASS msgb/jp -b jam\n"
       "AreaGroupDefaults PLAIN -b jam\n"
       "EchoArea PLAIN.THREE msgb/p3\n"
       "AreaGroupDefaults NONE -b jam\n"
       "AreaGroupDefaults PLAIN\n"
       "AreaGroup\n"
       "AreaGroup LONELY\n"}},
     {{"Su.Two", "msgb/su2"},
      {"RU.QUOTED", "msgb/rq"},
      {"PLAIN.ONE", "msgb/p1", AreaFormat::kSquish},
      {"PLAIN.TWO", "msgb/p2"},
      {"PLAIN.BAD", "msgb/pbad", AreaFormat::kSquish},
      {"OTHER", "msgb/other"},
      {"ru.net", "msgb/net"},
      {"PLAIN.THREE", "msgb/p3"}},
     {"config:23: AreaGroupDefaults NONE: no such group (AreaGroup names it first), line passed over",
      "config:24: AreaGroupDefaults PLAIN without options, line passed over",
      "config:25: AreaGroup without a group name, line passed over",
      "config:26: AreaGroup LONELY without patterns, line passed over"}},
    {"AKeywordMayComeFromAVariable",
     {{"config",
       "address 2:5020/1\n"
       "set KW=EchoArea\n"
       "[KW] K.1 msgb/k1 -b jam\n"
       "set BAD=badarea\n"
       "[bad] K.BAD msgb/kbad -b jam\n"
       "set IF=if\n"
       "[IF] a==b\n"
       "EchoArea K.2 msgb/k2 -b jam\n"
       "endif\n"}},
     {{"K.1", "msgb/k1"}, {"K.BAD", "msgb/kbad"}, {"K.2", "msgb/k2"}},
     {"config:9: misplaced endif, passed over"}},
    {"ElseifAndElifOnlyWithABlankAfterThem",
     {{"config",
       "address 2:5020/1\n"
       "if a==b\n"
       "elseif\ta==a\n"
       "EchoArea E.1 msgb/e1 -b jam\n"
       "endif\n"
       "if a==a\n"
       "EchoArea E.2 msgb/e2 -b jam\n"
       "elif\ta==a\n"
       "EchoArea E.3 msgb/e3 -b jam\n"
       "endif\n"
       "if a==b\n"
       "elif a==a\n"
       "EchoArea E.4 msgb/e4 -b jam\n"
       "endif\n"
       "if\ta==a\n"
       "ifdef\tOS\n"
       "if\n"
       "ifndef\n"}},
     {{"E.1", "msgb/e1"}, {"E.2", "msgb/e2"}, {"E.3", "msgb/e3"}, {"E.4", "msgb/e4"}},
     {"config:15: if without a blank after it is no condition, passed over",
      "config:16: ifdef without a blank after it is no condition, passed over",
      "config:17: if without an expression, passed over", "config:18: ifndef without a name, passed over"}},
    {"ACarriageReturnAnywhereIsDropped",
     {{"config",
       "address 2:5020/1\r\n"
       "EchoArea A.1 msgb/a1\r -b jam\r\n"
       "EchoArea A.2 msgb/a2 \\\r\r\n"
       "  -b jam\r\r\n"
       "EchoArea A\r.3 msgb/\ra3 -b j\ram\n"
       "\rEchoArea A.4 msgb/a4 -b jam\r\r\r\n"}},
     {{"A.1", "msgb/a1"}, {"A.2", "msgb/a2"}, {"A.3", "msgb/a3"}, {"A.4", "msgb/a4"}}},
    {"SteeringWordsAreFoundByTheirFirstLetters",
     {{"config",
       "address 2:5020/1\n"
       "if a==b\n"
       "EchoArea P.1 msgb/p1 -b jam\n"
       "elsewhere\n"
       "EchoArea P.2 msgb/p2 -b jam\n"
       "endif.\n"
       "includeinc.cfg\n"
       "include\tinc2.cfg\n"
       "IF A==A\n"
       "EchoArea P.3 msgb/p3 -b jam\n"
       "ENDIFS\n"
       "set\tX=1\n"
       "ifdef X\n"
       "EchoArea P.4 msgb/p4 -b jam\n"
       "endif\n"
       "commentchar\t;\n"
       "EchoArea P.5 msgb/p5 -b jam ; comment\n"},
      {"inc.cfg", "EchoArea INC.1 msgb/inc1 -b jam\n"},
      {"inc2.cfg", "EchoArea INC.2 msgb/inc2 -b jam\n"}},
     {{"P.2", "msgb/p2"},
      {"INC.1", "msgb/inc1"},
      {"INC.2", "msgb/inc2"},
      {"P.3", "msgb/p3"},
      {"P.5", "msgb/p5"}}},
    {"ATildeStartsAPathInTheHomeDirectory",
     {{"config",
       "address 2:5020/1\n"
       "EchoArea T.1 ~/msgb/t1 -b jam\n"
       "EchoArea T.2 ~fido/msgb/t2 -b jam\n"
       "EchoArea T.3 msgb/~/t3 -b jam\n"
       "EchoArea T.4 ~\\msgb\\t4 -b jam\n"
       "include ~/areas.cfg\n"},
      {"home/areas.cfg", "EchoArea T.5 ~/msgb/t5 -b jam\n"}},
     {{"T.1", "home/msgb/t1"},
      {"T.2", "~fido/msgb/t2"},
      {"T.3", "msgb/~/t3"},
      {"T.4", "home\\msgb\\t4"},
      {"T.5", "home/msgb/t5"}},
     {},
     {{"HOME", "home"}}},
    {"ATildeWithoutAHomeIsTakenAsWritten",
     {{"config", "EchoArea T.1 ~/msgb/t1 -b jam\n"}},
     {{"T.1", "~/msgb/t1"}}},
};

// The case name is the last part of the test's name, so two cases may not share one, and it may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Trees, FidoconfigTreeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FidoconfigReaderTest, MissingMainFileIsNotOpenedAndSaysNothing) {
  TempDir dir;
  // The path is absolute, so no CurrentDirectory is needed. Nothing creates the file.
  FidoResult result = ReadTree(dir.File("config"), {});
  EXPECT_FALSE(result.opened);
  EXPECT_TRUE(result.areas.empty());
  // Even the "Reading" line is absent, as it is for the other sources: a caller can try a file and
  // pass on without a trace.
  EXPECT_TRUE(result.messages.empty());
}

TEST(FidoconfigReaderTest, ConfigdirIsTheMainFilesDirectoryAndOsIsGiven) {
  TempDir dir;
  // The variable [configdir] ends with a separator, so "areas" follows it directly. It keeps
  // naming the main file's directory inside an included file too, which is why etc/areas can use
  // it.
  ASSERT_TRUE(WriteTextFiles(dir.path(), {{"etc/config", "include [configdir]areas\n"
                                                         "if [OS]==WIN\n"
                                                         "EchoArea WIN c:\\msg\\win -b jam\n"
                                                         "endif\n"},
                                          {"etc/areas", "EchoArea A [configdir]../msg/a -b jam\n"}}));
  // The current directory is not changed here, so the include can be found only through
  // [configdir]. "WIN" in place of the default makes the [OS]==WIN block count.
  FidoResult result = ReadTree(dir.File("etc/config"), {}, "WIN");
  ASSERT_TRUE(result.opened);
  // The ".." remains because the path is joined as text and not simplified. A stands first, as its
  // file is included before the WIN block is reached.
  const std::vector<TakenArea> expected = {{"A", dir.File("etc/../msg/a")}, {"WIN", "c:\\msg\\win"}};
  EXPECT_EQ(result.areas, expected);
  EXPECT_EQ(result.messages, std::vector<std::string>{"Reading fidoconfig " + dir.File("etc/config") + ".."});
}

TEST(FidoconfigReaderTest, AFileIncludedThroughALinkIsStillIncludedOnce) {
  if (HostIsWindows()) GTEST_SKIP() << "symbolic links need rights on Windows (and Wine has none)";
  TempDir dir;
  // Two repeats are set up: config reaches areas again through "same", and areas leads back to
  // config through "config-link". The second would go round without end if only the names were
  // compared.
  ASSERT_TRUE(WriteTextFiles(dir.path(), {{"config", "include areas\ninclude same\n"},
                                          {"areas", "EchoArea A /m/a -b jam\ninclude config-link\n"}}));
  // The target is relative to the link's own directory, so the link works wherever the temporary
  // directory lies.
  std::filesystem::create_symlink("areas", dir.File("same"));
  std::filesystem::create_symlink("config", dir.File("config-link"));
  CurrentDirectory inDir(dir.path());
  FidoResult result = ReadTree("config", {});
  EXPECT_EQ(result.areas, (std::vector<TakenArea>{{"A", "/m/a"}}));
  // The messages use the link's name as the include line wrote it, not the file it leads to. The
  // main file counts as already included, and the message from areas comes first because that file
  // is read in the middle of config.
  const std::vector<std::string> expected = {"Reading fidoconfig config..",
                                             "areas:2: config-link is included a second time, passed over",
                                             "config:2: same is included a second time, passed over"};
  EXPECT_EQ(result.messages, expected);
}

TEST(FidoconfigReaderTest, VariablesDoublingThemselvesStopAtTheLineLimit) {
  TempDir dir;
  // 16 bytes doubled 15 times is 512 KiB; the 16th doubling (line 17) would
  // make the set line longer than 1 MiB, and so would every later one. A
  // line of more than 64 KiB is read as fidoconfig reads it.
  std::string config = "set a=0123456789abcdef\n";
  for (int i = 0; i < 18; ++i) config += "set a=[a][a]\n";
  config += "EchoArea LONG /m/[a][a] -b jam\n";
  config += "EchoArea FITS /m/[a] -b jam\n";
  ASSERT_TRUE(WriteTextFiles(dir.path(), {{"config", config}}));
  CurrentDirectory inDir(dir.path());
  FidoResult result = ReadTree("config", {});
  // Must stop the test on failure, because the next lines index the first area.
  ASSERT_EQ(result.areas.size(), 1u);
  EXPECT_EQ(result.areas[0].tag, "FITS");
  // "/m/" is 3 bytes and 16 shifted left by 15 is 524288, so the path is 524291 bytes long.
  EXPECT_EQ(result.areas[0].path.size(), 3u + (16u << 15));
  std::vector<std::string> expected = {"Reading fidoconfig config.."};
  for (int line = 17; line <= 20; ++line) {
    expected.push_back("config:" + std::to_string(line) +
                       ": line longer than 1048576 bytes once its variables are replaced, line passed over");
  }
  EXPECT_EQ(result.messages, expected);
}

}  // namespace
}  // namespace quarvel::testing
