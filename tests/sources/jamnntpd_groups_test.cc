// SPDX-License-Identifier: MIT
// JamNNTPd's groups file: small files written in the test, and the groups
// file that Debian's jamnntpd package installs.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "sources/area_sources.h"
#include "support/drain_areas.h"
#include "support/missing_tool.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

// Passes a groups file to ReadJamNntpdGroups through ReadGroups and compares the areas and
// messages that come back in one GroupsResult. The tests share no state and give the reader a full
// path, so the current directory plays no part. They cover word splitting and tag prefixes, an
// absent file, and an installed example that is skipped where it isn't present.
struct GroupsResult {
  bool opened = false;
  std::vector<TakenArea> areas;
  std::vector<std::string> messages;
};

// Expects an ok status in every case, so a file that can't be found must show as opened == false
// and not as an error.
GroupsResult ReadGroups(const std::string& path) {
  CollectingSourceReporter reporter;
  AreaList list;
  ReadOutcome outcome = ReadJamNntpdGroups(list, path, reporter);
  EXPECT_TRUE(outcome.status.ok());
  // Filled by position, so the values must stay in the order in which GroupsResult declares its
  // fields.
  return {outcome.opened, DrainAreas(list), reporter.messages};
}

TEST(JamNntpdGroupsTest, EveryLineWithFourWordsIsAJamArea) {
  TempDir dir;
  std::string path = dir.File("jamnntpd.groups");
  // One leading "!" or "$" is dropped from the tag and no more: "!!DOUBLE" gives "!DOUBLE", and a
  // lone "$" gives an empty tag that is still taken. A "#" starts a comment only in the first
  // column, so " #INDENTED" is an area. A quote groups words only at the start of a word, which
  // leaves MID"quote intact.
  ASSERT_TRUE(WriteTextFile(path,
                            "# comment\n"
                            "\n"
                            "   \t \r\n"
                            "!NETMAIL A 2:205/454.77 /fido/netmail\n"
                            "$LOCAL   B 2:205/454.77 /fido/local   LATIN-1 -nochrs\r\n"
                            "ECHO     A 2:205/454.77 c:\\fido\\echo !CP866\n"
                            "\"Two Words\" A 2:205/454.77 \"/fido/two words\"\n"
                            " #INDENTED A 2:205/1 /fido/indented\n"
                            "!!DOUBLE A 2:205/1 /fido/double\n"
                            "$ A 2:205/1 /fido/dollar\n"
                            "MID\"quote A 2:205/1 /fido/mid\n"
                            "\"unclosed A 2:205/1 /fido/x\n"
                            "SHORT A 2:205/1\n"
                            "TAGONLY\n"
                            "TAB\tA\t2:205/1\t/fido/tab\t\n"));
  GroupsResult result = ReadGroups(path);
  ASSERT_TRUE(result.opened);
  // Words after the fourth, such as LATIN-1 or !CP866, have no effect on the area.
  const std::vector<TakenArea> expected = {
      {"NETMAIL", "/fido/netmail"}, {"LOCAL", "/fido/local"},       {"ECHO", "c:\\fido\\echo"},
      {"Two Words", "/fido/two words"}, {"#INDENTED", "/fido/indented"}, {"!DOUBLE", "/fido/double"},
      {"", "/fido/dollar"},         {"MID\"quote", "/fido/mid"},   {"TAB", "/fido/tab"}};
  EXPECT_EQ(result.areas, expected);
  // Blank and comment lines are counted but cause no message, so the first faulty line is number
  // 12.
  const std::vector<std::string> messages = {
      "Reading JamNNTPd groups " + path + "..",
      path + ":12: a group needs TAG GROUP AKA JAMPATH, line passed over",  // the quote takes the rest
      path + ":13: a group needs TAG GROUP AKA JAMPATH, line passed over",
      path + ":14: a group needs TAG GROUP AKA JAMPATH, line passed over"};
  EXPECT_EQ(result.messages, messages);
}

TEST(JamNntpdGroupsTest, MissingFileIsNotOpened) {
  TempDir dir;
  GroupsResult result = ReadGroups(dir.File("jamnntpd.groups"));
  EXPECT_FALSE(result.opened);
  EXPECT_TRUE(result.messages.empty());
}

// The groups file that Debian's jamnntpd package installs as its example.
TEST(JamNntpdGroupsTest, DebiansGroupsFileListsItsGroupsInOrder) {
  const std::string groups = "/usr/share/doc/jamnntpd/examples/jamnntpd.groups";
  // Skips before reading, since the ASSERT on opened would otherwise turn an absent package into a
  // failure.
  if (!std::filesystem::exists(groups)) QUARVEL_SKIP_FOR_MISSING_TOOL() << groups << " is not installed (Debian package jamnntpd)";
  GroupsResult result = ReadGroups(groups);
  ASSERT_TRUE(result.opened);
  // The Windows paths are expected exactly as written, with no conversion of backslashes.
  const std::vector<TakenArea> expected = {{"NETMAIL", "c:\\fido\\areas\\NETMAIL"},
                                           {"R20_TEKNISKT_RASERI", "c:\\fido\\areas\\R20_TEKNISKT_RASERI"},
                                           {"R20_AMIGA", "c:\\fido\\areas\\R20_AMIGA"},
                                           {"RU.COMP.HUMOR", "c:\\fido\\areas\\RU.COMP.HUMOR"},
                                           {"LOCAL", "c:\\fido\\areas\\LOCAL"}};
  EXPECT_EQ(result.areas, expected);
  // The heading alone is expected, so a single line of the installed file being passed over would
  // fail here.
  EXPECT_EQ(result.messages, std::vector<std::string>{"Reading JamNNTPd groups " + groups + ".."});
}

}  // namespace
}  // namespace quarvel::testing
