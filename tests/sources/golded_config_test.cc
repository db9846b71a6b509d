// SPDX-License-Identifier: MIT
// GoldED+'s golded.cfg read from small config trees written in the test's
// directory, which is the current directory while the reader runs. The main
// file is "golded.cfg"; every case lists the areas taken and every message.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "sources/bbs_sources.h"
#include "support/drain_areas.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

// Runs ReadGoldedConfig on config text through ReadConfig, which supplies an invented environment
// and platform name and gathers areas, messages and passed-over tags into one GoldedResult. The
// rows of kCases go through a single parameterised test, while separate tests cover an absent main
// file, includes beside a main file in a subdirectory, the search for the default file, and
// truncated input. Where relative names are read, the order matters: create the TempDir, write the
// files, enter the directory, then read. The default-file search needs no disk, because its two
// file checks are lambdas over sets.
constexpr AreaFormat kSquish = AreaFormat::kSquish;

// What one read produced, copied out of the reporter and area list that live only inside
// ReadConfig, so a test can compare it after both are gone.
struct GoldedResult {
  bool opened = false;
  std::vector<TakenArea> areas;
  std::vector<std::string> messages;
  std::vector<std::string> passedOver;  // tags of the *.MSG areas
};

// Adds the passed-over tags to what the base class collects, in the order the reader reports them.
// They are kept apart from the messages because a *.MSG area leaves no message in these cases.
class PassedOverReporter : public CollectingSourceReporter {
 public:
  void AreaPassedOver(SkippedType type, std::string_view tag) override {
    // An EXPECT rather than an ASSERT, so a wrong type fails the test but the tag is still
    // recorded and appears in the later comparison.
    EXPECT_EQ(type, SkippedType::kMsg);
    // Builds an owned string from the view, so the stored tag doesn't depend on how long the
    // reader's text lives.
    passedOver.emplace_back(tag);
  }
  std::vector<std::string> passedOver;
};

// Stands in for the process environment, so results don't depend on the variables of the machine
// running the tests.
EnvironmentLookup Environment(const std::map<std::string, std::string>& environment) {
  // The map is captured by value because the returned function can outlive the argument, which is
  // often a temporary such as {}.
  return [environment](const std::string& name) -> std::optional<std::string> {
    auto found = environment.find(name);
    // An unset name gives nullopt, while a name set to "" gives an empty string. Keep the two
    // distinct: the default-file test has a row with GOLDED set but empty.
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };
}

// Does one complete read with a fresh list and reporter, so nothing carries over between calls.
// The platform name defaults to "UNIX"; only a row about Windows words passes another.
GoldedResult ReadConfig(const std::string& mainFile, const std::map<std::string, std::string>& environment,
                        const std::string& os = "UNIX") {
  PassedOverReporter reporter;
  AreaList list;
  ReadOutcome outcome = ReadGoldedConfig(list, mainFile, GoldedContext{Environment(environment), os}, reporter);
  // The status must be ok even when the main file is absent. That case shows only as opened ==
  // false, which callers check themselves.
  EXPECT_TRUE(outcome.status.ok());
  GoldedResult result;
  result.opened = outcome.opened;
  result.areas = DrainAreas(list);
  result.messages = reporter.messages;
  result.passedOver = reporter.passedOver;
  return result;
}

// One row of the table. The fields after areas have default values, so a row can stop as soon as
// the rest are defaults. Initialisation is by position, so a row that sets a later field must
// write {} for those between: the "WIN" row gives two empty ones, for messages and environment,
// before its os.
struct GoldedCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only characters
  // GoogleTest accepts there, which rules out blanks and dots.
  const char* name;
  // Maps a path relative to the temporary directory to the file's text. A key may name a
  // subdirectory, as "areas/echo.cfg" does.
  std::map<std::string, std::string> files;
  // Compared as a vector, so the order counts: areas from an include or AREAFILE stand where that
  // line stood, between those of the lines around it.
  std::vector<TakenArea> areas;
  std::vector<std::string> messages{};  // after "Reading GoldED+ config golded.cfg.."
  std::map<std::string, std::string> environment{};
  std::string os = "UNIX";
  std::vector<std::string> passedOver{};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoldedCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const GoldedCase& c, std::ostream* out) { *out << c.name; }

class GoldedConfigTest : public ::testing::TestWithParam<GoldedCase> {};

TEST_P(GoldedConfigTest, TakesTheJamAndSquishAreasAndSaysWhatItPassesOver) {
  const GoldedCase& c = GetParam();
  TempDir dir;
  ASSERT_TRUE(WriteTextFiles(dir.path(), c.files));
  // Declared after dir and therefore destroyed before it, so the change of directory ends while
  // the TempDir object still exists.
  CurrentDirectory inDir(dir.path());
  // The platform name decides which IF words hold. With "UNIX" both LINUX and UNIX do; with "WIN"
  // the UNIX branch is skipped and WIN32 is taken. Only the first true branch counts: after IF OS2
  // fails and ELIF PLUS holds, the ELIF LINUX that follows is skipped although LINUX is true as
  // well.
  GoldedResult result = ReadConfig("golded.cfg", c.environment, c.os);
  ASSERT_TRUE(result.opened);
  // Paths are compared after the reader's changes. A trailing slash goes, so
  // "/var/spool/fido/jam/linux/" is expected as "/var/spool/fido/jam/linux", and a lone "/" leaves
  // nothing and counts as no path. An unset variable expands to nothing: "%NOSUCH%/m/unset"
  // becomes "/m/unset".
  EXPECT_EQ(result.areas, c.areas);
  // Each row leaves out the heading line, so it is put in front here. A row with no messages
  // therefore still requires exactly this one.
  std::vector<std::string> expected = {"Reading GoldED+ config golded.cfg.."};
  expected.insert(expected.end(), c.messages.begin(), c.messages.end());
  // Equality also proves silence: the Hudson, Ezycom and PCBoard areas are neither taken nor
  // mentioned, and an unwanted message for them would fail here. The numbers in the messages count
  // physical lines, comments and skipped branches included.
  EXPECT_EQ(result.messages, expected);
  // Formats Fido and Opus both arrive here as *.MSG areas, which is why the first row expects
  // TRASHCAN and FIDO.MSG.
  EXPECT_EQ(result.passedOver, c.passedOver);
}

// Rows are independent, each with its own directory. Some inputs are traps: the file inside IF DOS
// doesn't exist, so reading it would add a message, and the areas tagged NOT.n lie in branches or
// IGNORE blocks that must be skipped. In the row on nesting, the second IF replaces the first
// instead of stacking, so its ENDIF closes everything; AFTER.INNER is then taken unconditionally
// and the ELIF and ENDIF after it are misplaced.
const GoldedCase kCases[] = {
    // The manual area definitions of GoldED+'s example configuration, made
    // for Windows: the paths are taken as written, backslashes and all.
    {"AnAreadefListLikeTheExampleConfiguration",
     {{"golded.cfg",
       ";Syntax: Echoid   \"Description\"  Groupid Type  Format  Path or board    Aka (Attributes) \"Origin\"\n"
       "AREADEF NMAIL  \"Nmail\"  A Net   JAM    c:\\fido\\hpt\\msgbase\\nmail  . (Loc Pvt)\n"
       "AREADEF BAD    \"Bad\"    A Net   JAM    c:\\fido\\hpt\\msgbase\\bad  . (Loc Pvt)\n"
       "AREADEF NET_DEV  \"FidoNet Developers\" I Echo  JAM     m:\\jam\\int\\net_dev . (Loc) \"If you love "
       "MSGID, set it free!\"\n"
       "AREADEF C_ECHO   \"Int. C Discussion\"  I Echo  Hudson  117                . (Loc) \"C-king forever\"\n"
       "AREADEF USR2USR  \"Online Users\"       B Local Squish  m:\\squish\\usr2usr  . (Loc) \"The Goldware BBS\"\n"
       "AREADEF EZY_TEST \"Testing Ezycom\"     E Echo  Ezycom  711                . (Loc) \"Ezycom Test Area\"\n"
       "AREADEF TWILIGHT \"Twilight Zone\"      Z Echo  PCBoard r:\\pcb\\main\\twzn7  7:77/777.7777 (Loc)\n"
       "AREADEF TRASHCAN \"Trash Can for deleted messages\" Z Local Opus m:\\squish\\trashcan\\ . (Loc Lok)\n"
       "AREADEF FIDO.MSG \"Fido\" Z Local Fido m:\\msg\\fido\\ . (Loc)\n"
       "AreaDef ZIP.MAIL \"Zipped netmail\" L Echo  Squish  c:\\fido\\sqbase\\zip\\zipmail.zip . (Loc Pkd)\n"
       "AREADEF LINUX.JAM \"On Linux\" 0 Echo jam /var/spool/fido/jam/linux/ 2:5020/1 ()\n"}},
     {{"NMAIL", "c:\\fido\\hpt\\msgbase\\nmail"},
      {"BAD", "c:\\fido\\hpt\\msgbase\\bad"},
      {"NET_DEV", "m:\\jam\\int\\net_dev"},
      {"USR2USR", "m:\\squish\\usr2usr", kSquish},
      {"ZIP.MAIL", "c:\\fido\\sqbase\\zip\\zipmail.zip", kSquish},
      {"LINUX.JAM", "/var/spool/fido/jam/linux"}},
     {},
     {},
     "UNIX",
     {"TRASHCAN", "FIDO.MSG"}},
    {"CommentsAndWhatIsNoLine",
     {{"golded.cfg",
       "; AREADEF SEMI \"x\" A Echo JAM /m/semi . ()\n"
       "// AREADEF SLASHES \"x\" A Echo JAM /m/slashes . ()\n"
       "# AREADEF HASH \"x\" A Echo JAM /m/hash . ()\n"
       "-- AREADEF DASHES \"x\" A Echo JAM /m/dashes . ()\n"
       "\t  AREADEF INDENTED\t\"Tabs and blanks\"\tA\tEcho\tJAM\t/m/indented\t.\t()\n"
       "AREADEF TRAILING \"x\" A Echo JAM /m/trailing ; a comment after the value\n"
       "AREADEF QUOTED \"a;b\" A Echo JAM /m/quoted . ()\n"
       "AREADEF CUT \"x\" A Echo JAM;/m/cut\n"
       "AREADEF COMMA,\"x\" A,Echo,JAM,/m/comma,.,()\n"
       "AREADEF AFTERQUOTE \"x\",A,Echo,JAM,/m/afterquote\n"
       "AREADEF CRLF \"x\" A Echo JAM /m/crlf\r\n"
       "SOMEKEYWORD with a value\n"}},
     {{"INDENTED", "/m/indented"}, {"TRAILING", "/m/trailing"}, {"QUOTED", "/m/quoted"}, {"COMMA", "/m/comma"},
      {"CRLF", "/m/crlf"}},
     // After a quoted word a comma is a word of its own, an empty one, as
     // GoldED+ splits it: the group is empty and the type is "A".
     {"golded.cfg:8: AREADEF CUT without a path, line passed over",
      "golded.cfg:10: AREADEF AFTERQUOTE: unknown area type \"A\", line passed over"}},
    {"ConditionsOnPlatformWords",
     {{"golded.cfg",
       "IF LINUX\n"
       "AREADEF L.1 \"x\" A Echo JAM /m/l1 . ()\n"
       "ELSE\n"
       "AREADEF NOT.1 \"x\" A Echo JAM /m/x . ()\n"
       "ENDIF\n"
       "if w32\n"
       "AREADEF NOT.2 \"x\" A Echo JAM /m/x . ()\n"
       "elseif unix\n"
       "AREADEF L.2 \"x\" A Echo JAM /m/l2 . ()\n"
       "else\n"
       "AREADEF NOT.3 \"x\" A Echo JAM /m/x . ()\n"
       "endif\n"
       "IF OS2\n"
       "ELIF PLUS\n"
       "AREADEF L.3 \"x\" A Echo JAM /m/l3 . ()\n"
       "ELIF LINUX\n"
       "AREADEF NOT.4 \"x\" A Echo JAM /m/x . ()\n"
       "ENDIF\n"
       "IF 0\n"
       "AREADEF NOT.5 \"x\" A Echo JAM /m/x . ()\n"
       "ENDIF\n"
       "IF 12\n"
       "AREADEF L.4 \"x\" A Echo JAM /m/l4 . ()\n"
       "ENDIF\n"
       "IF SPELL\n"
       "AREADEF NOT.6 \"x\" A Echo JAM /m/x . ()\n"
       "ENDIF\n"
       "IF DOS\n"
       "INCLUDE never.cfg\n"
       "AREAFILE Fidoconfig never\n"
       "ENDIF\n"
       "IGNORE\n"
       "AREADEF NOT.7 \"x\" A Echo JAM /m/x . ()\n"
       "IGNORE\n"
       "AREADEF L.5 \"x\" A Echo JAM /m/l5 . ()\n"}},
     {{"L.1", "/m/l1"}, {"L.2", "/m/l2"}, {"L.3", "/m/l3"}, {"L.4", "/m/l4"}, {"L.5", "/m/l5"}}},
    {"WindowsWordsHoldOnWindows",
     {{"golded.cfg",
       "IF UNIX\n"
       "AREADEF NOT.1 \"x\" A Echo JAM /m/x . ()\n"
       "ELIF WIN32\n"
       "AREADEF W.1 \"x\" A Echo JAM c:\\m\\w1 . ()\n"
       "ENDIF\n"}},
     {{"W.1", "c:\\m\\w1"}},
     {},
     {},
     "WIN"},
    {"IfsDoNotNestAndMisplacedOnesAreSaid",
     {{"golded.cfg",
       "ELSE\n"
       "ENDIF\n"
       "IF LINUX\n"
       "IF DOS\n"
       "AREADEF NOT.1 \"x\" A Echo JAM /m/x . ()\n"
       "ENDIF\n"
       "AREADEF AFTER.INNER \"x\" A Echo JAM /m/after . ()\n"
       "ELIF UNIX\n"
       "ENDIF\n"}},
     {{"AFTER.INNER", "/m/after"}},
     {"golded.cfg:1: misplaced ELSE", "golded.cfg:2: misplaced ENDIF", "golded.cfg:4: IF inside an IF (IFs do not nest)",
      "golded.cfg:8: misplaced ELIF", "golded.cfg:9: misplaced ENDIF"}},
    {"IncludesAreReadInPlaceOnce",
     {{"golded.cfg",
       "AREADEF MAIN.1 \"x\" A Echo JAM /m/main1 . ()\n"
       "INCLUDE areas\\echo.cfg\n"
       "INCLUDE %AREADIR%/local.cfg\n"
       "INCLUDE areas/echo.cfg\n"
       "INCLUDE golded.cfg\n"
       "INCLUDE nosuch.cfg\n"
       "INCLUDE\n"
       "AREADEF MAIN.2 \"x\" A Echo JAM /m/main2 . ()\n"},
      {"areas/echo.cfg", "AREADEF ECHO.1 \"x\" A Echo Squish /m/echo1 . ()\n"},
      {"areas/local.cfg", "AREADEF LOCAL.1 \"x\" A Local JAM /m/local1 . ()\n"}},
     {{"MAIN.1", "/m/main1"}, {"ECHO.1", "/m/echo1", kSquish}, {"LOCAL.1", "/m/local1"}, {"MAIN.2", "/m/main2"}},
     {"golded.cfg:4: areas/echo.cfg is included a second time, passed over",
      "golded.cfg:5: golded.cfg is included a second time, passed over",
      "golded.cfg:6: can't open include file nosuch.cfg, passed over",
      "golded.cfg:7: INCLUDE without a file name, passed over"},
     {{"AREADIR", "areas"}}},
    {"AreafilesOfFidoconfigAndCrashmailAreReadInPlace",
     {{"golded.cfg",
       "AREADEF FIRST \"x\" A Echo JAM /m/first . ()\n"
       "AREAFILE Fidoconfig -G=A fido/config\n"
       "AREAFILE Crashmail %CMDIR%/crashmail.prefs\n"
       "AREAFILE CrashEcho crashecho.cfg ; the same reader\n"
       "AREAFILE fidoconfig\n"
       "AREAFILE Squish c:\\squish\\squish.cfg\n"
       "AREAFILE Fastecho r:\\fastecho\\\n"
       "AREAFILE Echolist areas.bbs\n"
       "AREAFILE Fidoconfig nosuch\n"
       "AREAFILE\n"
       "AREADEF LAST \"x\" A Echo JAM /m/last . ()\n"},
      {"fido/config", "EchoArea FIDO.1 /m/fido1 -b jam\nEchoArea FIDO.SQ /m/fidosq -b squish\n"},
      {"cm/crashmail.prefs", "AREA CM.1 2:200/1 JAM /m/cm1\n"},
      {"crashecho.cfg", "AREA CE.1 2:200/1 JAM /m/ce1\n"},
      {"env/config", "EchoArea ENV.1 /m/env1 -b jam\n"}},
     {{"FIRST", "/m/first"},
      {"FIDO.1", "/m/fido1"},
      {"FIDO.SQ", "/m/fidosq", kSquish},
      {"CM.1", "/m/cm1"},
      {"CE.1", "/m/ce1"},
      {"ENV.1", "/m/env1"},
      {"LAST", "/m/last"}},
     {"Reading fidoconfig fido/config..", "Reading CrashMail prefs cm/crashmail.prefs..",
      "Reading CrashMail prefs crashecho.cfg..", "Reading fidoconfig env/config..",
      "golded.cfg:6: AREAFILE Squish is not read (only Fidoconfig and Crashmail are), passed over",
      "golded.cfg:7: AREAFILE Fastecho is not read (only Fidoconfig and Crashmail are), passed over",
      "golded.cfg:8: AREAFILE Echolist is not read (only Fidoconfig and Crashmail are), passed over",
      "golded.cfg:9: AREAFILE Fidoconfig: can't open nosuch, passed over",
      "golded.cfg:10: AREAFILE without a kind, passed over"},
     {{"CMDIR", "cm"}, {"FIDOCONFIG", "env/config"}}},
    {"MalformedAreadefsAreMessages",
     {{"golded.cfg",
       "AREADEF\n"
       "AREADEF NOTYPE \"x\" A Mail JAM /m/x . ()\n"
       "AREADEF NOFORMAT \"x\" A Echo Jammed /m/x . ()\n"
       "AREADEF NOPATH \"x\" A Echo JAM\n"
       "AREADEF EMPTYPATH \"x\" A Echo JAM \"\" . ()\n"
       "AREADEF SLASH \"x\" A Echo JAM / . ()\n"
       "AREADEF SEPARATE \"x\" A Echo SEP x . ()\n"
       "AREADEF EMAIL \"x\" A Email JAM /m/email . ()\n"
       "AREADEF NEWS \"x\" A news Squish /m/news . ()\n"
       "AREADEF HOME \"x\" A Echo JAM ~/msg/home . ()\n"
       "AREADEF ENV \"x\" A Echo JAM %MSGDIR%\\env . ()\n"
       "AREADEF UNSET \"x\" A Echo JAM %NOSUCH%/m/unset . ()\n"}},
     {{"EMAIL", "/m/email"},
      {"NEWS", "/m/news", kSquish},
      {"HOME", "/home/sysop/msg/home"},
      {"ENV", "d:\\msg\\env"},
      {"UNSET", "/m/unset"}},
     {"golded.cfg:1: AREADEF without an echoid, line passed over",
      "golded.cfg:2: AREADEF NOTYPE: unknown area type \"Mail\", line passed over",
      "golded.cfg:3: AREADEF NOFORMAT: unknown message base format \"Jammed\", line passed over",
      "golded.cfg:4: AREADEF NOPATH without a path, line passed over",
      "golded.cfg:5: AREADEF EMPTYPATH without a path, line passed over",
      "golded.cfg:6: AREADEF SLASH without a path, line passed over"},
     {{"HOME", "/home/sysop"}, {"MSGDIR", "d:\\msg"}}},
};

// Uses the row's name instead of its index as the test's suffix, so a filter or failure report
// names the case and adding a row doesn't renumber the others.
INSTANTIATE_TEST_SUITE_P(Trees, GoldedConfigTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing is written to the directory first. Even the heading line must be missing, so the reader
// may announce a file only once it has opened it.
TEST(GoldedConfigReaderTest, AMissingMainFileIsNotOpenedAndSaysNothing) {
  TempDir dir;
  GoldedResult result = ReadConfig(dir.File("golded.cfg"), {});
  EXPECT_FALSE(result.opened);
  EXPECT_TRUE(result.areas.empty());
  EXPECT_TRUE(result.messages.empty());
}

TEST(GoldedConfigReaderTest, IncludesAreTakenFromTheMainFilesDirectory) {
  TempDir dir;
  // The areas.cfg at the top is a decoy: it lies in the current directory, so resolving includes
  // from there instead of from etc would yield the tag WRONG. The second include also needs its
  // backslash treated as a separator.
  ASSERT_TRUE(WriteTextFiles(dir.path(), {{"etc/golded.cfg", "INCLUDE areas.cfg\nINCLUDE sub\\more.cfg\n"},
                                          {"etc/areas.cfg", "AREADEF A \"x\" A Echo JAM /m/a . ()\n"},
                                          {"etc/sub/more.cfg", "AREADEF B \"x\" A Echo JAM /m/b . ()\n"},
                                          {"areas.cfg", "AREADEF WRONG \"x\" A Echo JAM /m/wrong . ()\n"}}));
  CurrentDirectory inDir(dir.path());
  GoldedResult result = ReadConfig("etc/golded.cfg", {});
  // The extra parentheses are required: the preprocessor would otherwise split the macro's
  // arguments at the commas inside the braces.
  EXPECT_EQ(result.areas, (std::vector<TakenArea>{{"A", "/m/a"}, {"B", "/m/b"}}));
  EXPECT_EQ(result.messages, std::vector<std::string>{"Reading GoldED+ config etc/golded.cfg.."});
}

// Checks the order of the search by listing which names exist and which name must come out. No
// file is opened.
TEST(GoldedConfigReaderTest, TheDefaultFileIsLookedForWhereGoldedLooks) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    std::set<std::string> files;
    // Names are matched by exact spelling, so "/etc/ged" and "/etc/ged/" are different entries. A
    // row must list a directory as the search will ask for it, with or without the final slash.
    std::set<std::string> directories;
    // A result doesn't mean the file exists: with nothing found the answer is still "golded.cfg".
    std::string found;
  };
  // GED counts only when GOLDED is unset or empty. With GOLDED set to "/none", which doesn't
  // exist, "/g.cfg" from GED is ignored although it exists, and the search moves on to the
  // directories under HOME. Inside a directory golded.conf wins over golded.cfg.
  const Case cases[] = {
      {"GOLDED names the file", {{"GOLDED", "/etc/ged/my.cfg"}, {"HOME", "/h"}}, {"/etc/ged/my.cfg"}, {}, "/etc/ged/my.cfg"},
      {"GOLDED names a directory", {{"GOLDED", "/etc/ged"}}, {"/etc/ged/golded.cfg"}, {"/etc/ged"}, "/etc/ged/golded.cfg"},
      {"golded.conf before golded.cfg", {{"GED", "/etc/ged/"}}, {"/etc/ged/golded.cfg", "/etc/ged/golded.conf"},
       {"/etc/ged/"}, "/etc/ged/golded.conf"},
      {"GED after an empty GOLDED", {{"GOLDED", ""}, {"GED", "/g.cfg"}}, {"/g.cfg"}, {}, "/g.cfg"},
      {"GOLDED not found, GED not looked at", {{"GOLDED", "/none"}, {"GED", "/g.cfg"}, {"HOME", "/h"}},
       {"/g.cfg", "/h/.golded/golded.cfg"}, {"/h/.golded/"}, "/h/.golded/golded.cfg"},
      {"fido/etc first", {{"HOME", "/h"}}, {"/h/fido/etc/golded.cfg", "/h/ftn/etc/golded.cfg"},
       {"/h/fido/etc/", "/h/ftn/etc/"}, "/h/fido/etc/golded.cfg"},
      {"ftn/etc next", {{"HOME", "/h"}}, {"/h/ftn/etc/golded.conf", "golded.cfg"}, {"/h/ftn/etc/"},
       "/h/ftn/etc/golded.conf"},
      {"the current directory", {{"HOME", "/h"}}, {"golded.cfg"}, {}, "golded.cfg"},
      {"nothing anywhere", {}, {}, {}, "golded.cfg"},
  };
  for (const Case& c : cases) {
    // Puts the row's name into any failure, since all rows share one test and one EXPECT line.
    SCOPED_TRACE(c.name);
    auto exists = [&c](const std::string& name) { return c.files.count(name) != 0; };
    auto isDirectory = [&c](const std::string& name) { return c.directories.count(name) != 0; };
    EXPECT_EQ(DefaultGoldedFile(Environment(c.environment), exists, isDirectory), c.found);
  }
}

// Cuts the file at every byte and requires the tags found to be a leading part of the full list,
// so a half-written line may lose areas but can't invent, reorder or skip one.
TEST(GoldedConfigReaderTest, EveryCutGivesTheFirstAreasOfTheWholeFile) {
  std::string full =
      "; GoldED+ of a test system\n"
      "IF LINUX\n"
      "AREADEF NETMAIL \"Netmail\" A Net JAM /msgbase/netmail . (Loc Pvt)\n"
      "ELSE\n"
      "AREADEF NETMAIL.DOS \"Netmail\" A Net JAM c:\\msgbase\\netmail . (Loc Pvt)\n"
      "ENDIF\n"
      "INCLUDE more.cfg\n";
  for (int i = 0; i < 8; ++i) {
    std::string n = std::to_string(i);
    // Numbers 2 and 5 become Hudson boards, which aren't taken, so the cuts also fall inside lines
    // that yield no area. The other six are JAM.
    full += "AREADEF AREA." + n + " \"Area " + n + "\" B Echo " + (i % 3 == 2 ? "Hudson " + n : "JAM /msgbase/area" + n) +
            " 2:5020/1 (Loc) \"Origin " + n + "\"\n";
  }
  full += "AREAFILE Fidoconfig fido.cfg\n";
  TempDir dir;
  ASSERT_TRUE(WriteTextFiles(dir.path(), {{"more.cfg", "AREADEF MORE \"x\" A Echo Squish /msgbase/more . ()\n"},
                                          {"fido.cfg", "EchoArea FIDO /msgbase/fido -b jam\n"}}));
  CurrentDirectory inDir(dir.path());
  // Only tags are compared, because a cut inside a path can still leave a valid area with a
  // shorter path, such as "/msgb" for "/msgbase/area0".
  auto tags = [](const GoldedResult& result) {
    std::vector<std::string> out;
    for (const TakenArea& area : result.areas) out.push_back(area.tag);
    return out;
  };
  ASSERT_TRUE(WriteTextFile(dir.File("golded.cfg"), full));
  std::vector<std::string> whole = tags(ReadConfig("golded.cfg", {}));
  // NETMAIL, MORE from the include, six JAM areas and FIDO from the fidoconfig make nine. The
  // check keeps the loop below from passing against a list that is itself too short.
  ASSERT_EQ(whole.size(), 9u);
  // The decrement sits in the condition because the type is unsigned: the body sees size - 1 down
  // to 0, the empty file included, and the loop ends without comparing a wrapped value.
  for (std::size_t length = full.size(); length-- > 0;) {
    SCOPED_TRACE("length " + std::to_string(length));
    ASSERT_TRUE(WriteTextFile(dir.File("golded.cfg"), full.substr(0, length)));
    // The empty environment matters when the cut leaves a bare "AREAFILE Fidoconfig": as the table
    // shows, such a line reads the file named by FIDOCONFIG, and here there is none.
    GoldedResult result = ReadConfig("golded.cfg", {});
    ASSERT_TRUE(result.opened);
    std::vector<std::string> got = tags(result);
    // Must stop the test before the next line, where a longer result would move the iterator past
    // the end of whole.
    ASSERT_LE(got.size(), whole.size());
    EXPECT_EQ(got, std::vector<std::string>(whole.begin(), whole.begin() + static_cast<long>(got.size())));
  }
}

}  // namespace
}  // namespace quarvel::testing
