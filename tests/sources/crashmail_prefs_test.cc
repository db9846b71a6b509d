// SPDX-License-Identifier: MIT
// CrashMail II's prefs file: small files written in the test, and the
// example prefs that Debian's crashmail package ships.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "sources/area_sources.h"
#include "support/drain_areas.h"
#include "support/host.h"
#include "support/missing_tool.h"
#include "support/run_program.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

// Feeds small prefs texts to ReadCrashMailPrefs and compares the result with lists written out by
// hand. A case's text goes to a file in a temporary directory, ReadPrefs reads it with a new list
// and reporter, and the test compares areas and messages in order, so nothing carries over between
// cases. The opened flag is kept apart from the areas because a file that opened but held no JAM
// area must not look like one that was never opened.
struct PrefsResult {
  bool opened = false;
  std::vector<TakenArea> areas;
  std::vector<std::string> messages;
};

// A missing file still gives an ok status and shows only in opened being false, so this check of
// the status holds for the missing-file test too.
PrefsResult ReadPrefs(const std::string& path) {
  CollectingSourceReporter reporter;
  AreaList list;
  ReadOutcome outcome = ReadCrashMailPrefs(list, path, reporter);
  EXPECT_TRUE(outcome.status.ok());
  return {outcome.opened, DrainAreas(list), reporter.messages};
}

struct PrefsCase {
  const char* name;
  std::string text;
  std::vector<TakenArea> areas;
  // Written without the path, which is known only at run time. The test puts the path and a colon
  // in front of each text, so the number at its start is the line number in the prefs file.
  std::vector<std::string> messages{};  // after the "Reading" line
};

// GoogleTest finds this through the namespace of PrefsCase, so it must stay beside the struct.
// Without it a failure prints the parameter's bytes.
void PrintTo(const PrefsCase& c, std::ostream* out) { *out << c.name; }

class CrashMailPrefsTest : public ::testing::TestWithParam<PrefsCase> {};

TEST_P(CrashMailPrefsTest, TakesTheJamAreasInFileOrder) {
  const PrefsCase& c = GetParam();
  TempDir dir;
  std::string path = dir.File("crashmail.prefs");
  ASSERT_TRUE(WriteTextFile(path, c.text));
  PrefsResult result = ReadPrefs(path);
  ASSERT_TRUE(result.opened);
  EXPECT_EQ(result.areas, c.areas);
  std::vector<std::string> expected = {"Reading CrashMail prefs " + path + ".."};
  for (const std::string& message : c.messages) expected.push_back(path + ":" + message);
  EXPECT_EQ(result.messages, expected);
}

// An MSG area and an AREA without a type are left out silently, while NETMAIL and LOCALAREA
// without a type give a message. BAD is refused for AREA in any case but taken for NETMAIL.
// DEFAULT and names starting with DEFAULT_ are templates, so DEFAULTS is an ordinary tag. A
// backslash makes the next character literal and disappears, but one at the end of the line stays.
const PrefsCase kCases[] = {
    {"AreaNetmailAndLocalAreaOfTypeJam",
     "NETMAIL \"NETMAIL\" 2:200/1.0 JAM \"/msg/netmail\"\n"
     "AREA \"R20_ONE\" 2:200/1.0 JAM \"/msg/r20one\"\n"
     "LOCALAREA LOCAL 2:200/1 jam /msg/local\n"
     "area lower 2:200/1 Jam /msg/lower\n"
     "AREA MSGAREA 2:200/1 MSG /msg/msgarea\n"
     "AREA PASS 2:200/1\n",
     {{"NETMAIL", "/msg/netmail"}, {"R20_ONE", "/msg/r20one"}, {"LOCAL", "/msg/local"}, {"lower", "/msg/lower"}}},
    {"BadAndTheDefaultTemplatesAreNoAreas",
     "AREA \"BAD\" 2:200/1 JAM \"/msg/bad\"\n"
     "AREA bad 2:200/1 JAM /msg/bad2\n"
     "AREA \"DEFAULT\" 2:200/1 JAM \"/msg/%a\"\n"
     "AREA DEFAULT_AB 2:200/1 JAM /msg/%a\n"
     "AREA default_ 2:200/1 JAM /msg/%a\n"
     "AREA DEFAULTS 2:200/1 JAM /msg/defaults\n"
     "NETMAIL BAD 2:200/1 JAM /msg/netbad\n",
     {{"DEFAULTS", "/msg/defaults"}, {"BAD", "/msg/netbad"}}},
    {"CommentsQuotesAndBackslashes",
     "; AREA COMMENTED 2:200/1 JAM /msg/commented\n"
     "   ;AREA INDENTED 2:200/1 JAM /msg/indented\n"
     "AREA \"Two words\" 2:200/1 JAM \"/msg/two words\"\n"
     "AREA Esc\\ aped 2:200/1 JAM /msg/esc\\\\aped\n"
     "AREA \"q\\\"uote\" 2:200/1 JAM \"/msg/q\\\"uote\"\n"
     "\tAREA\tTABS\t2:200/1\tJAM\t/msg/tabs\r\n"
     "AREA \"\" 2:200/1 JAM /msg/empty-tag\n"
     "AREA CUT 2:200/1 JAM \"/msg/unclosed\n"
     "AREA TRAIL 2:200/1 JAM /msg/trail\\\n",
     {{"Two words", "/msg/two words"},
      {"Esc aped", "/msg/esc\\aped"},
      {"q\"uote", "/msg/q\"uote"},
      {"TABS", "/msg/tabs"},
      {"", "/msg/empty-tag"},
      {"CUT", "/msg/unclosed"},
      {"TRAIL", "/msg/trail\\"}}},
    {"LinesMissingAWordAreMessages",
     "AREA\n"
     "AREA ONLYTAG\n"
     "AREA NOPATH 2:200/1 JAM\n"
     "AREA WHAT 2:200/1 SQUISH /msg/what\n"
     "NETMAIL NETPASS 2:200/1\n"
     "LOCALAREA LOCALPASS 2:200/1\n"
     "AREA GOOD 2:200/1 JAM /msg/good\n"
     "SYSOP \"Test Sysop\"\n"
     "EXPORT %2:200/100.0\n",
     {{"GOOD", "/msg/good"}},
     {"1: AREA without an area tag, line passed over", "2: AREA ONLYTAG without an AKA, line passed over",
      "3: AREA NOPATH without a base path, line passed over",
      "4: AREA WHAT: unknown message base type \"SQUISH\", line passed over",
      "5: NETMAIL NETPASS cannot be pass-through, line passed over",
      "6: LOCALAREA LOCALPASS cannot be pass-through, line passed over"}},
};

// The case name becomes the last part of the test's name, so it must be unique in the table and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, CrashMailPrefsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrashMailPrefsReaderTest, MissingFileIsNotOpened) {
  TempDir dir;
  PrefsResult result = ReadPrefs(dir.File("crashmail.prefs"));
  EXPECT_FALSE(result.opened);
  EXPECT_TRUE(result.messages.empty());
}

// The example prefs of Debian's crashmail package: a netmail area, the bad
// area, a DEFAULT_A template and two echo areas, all JAM.
TEST(CrashMailPrefsReaderTest, DebiansExamplePrefsListsItsJamAreas) {
  if (HostIsWindows()) GTEST_SKIP() << "Debian's example prefs come with Debian's crashmail package";
  const std::string example = "/usr/share/doc/crashmail/example.prefs.gz";
  if (!std::filesystem::exists(example)) {
    QUARVEL_SKIP_FOR_MISSING_TOOL() << example << " is not installed (Debian package crashmail)";
  }
  // With -c the text goes to standard output, so the installed file is left alone.
  ProgramResult unpacked = RunProgram({"/bin/gzip", "-dc", example});
  ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
  TempDir dir;
  std::string path = dir.File("example.prefs");
  ASSERT_TRUE(WriteTextFile(path, unpacked.out));
  PrefsResult result = ReadPrefs(path);
  ASSERT_TRUE(result.opened);
  // Two of the five areas drop out: BAD, and DEFAULT_A because of its DEFAULT_ prefix.
  const std::vector<TakenArea> expected = {{"NETMAIL", "/var/spool/ftn/msg/NETMAIL"},
                                           {"R20_INTRESSE", "/var/spool/ftn/msg/R20_INTRESSE"},
                                           {"R20_TRASHCAN", "/var/spool/ftn/msg/R20_TRASHCAN"}};
  EXPECT_EQ(result.areas, expected);
  EXPECT_EQ(result.messages, std::vector<std::string>{"Reading CrashMail prefs " + path + ".."});
}

}  // namespace
}  // namespace quarvel::testing
