// SPDX-License-Identifier: MIT
// The version is set once, in the build; the program, its manual page and
// the Debian package's newest changelog entry must all name it.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/run_program.h"
#include "util/version.h"

namespace quarvel::testing {
namespace {

const std::string kSourceDir = QUARVEL_SOURCE_DIR;

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(VersionTest, VersionOptionShowsTheBuildsVersion) {
  ProgramResult result = RunQuarvel({"--version"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, std::string(kProgramName) + " " + kProgramVersion + "\n");
}

TEST(VersionTest, ManPageTitleNamesTheVersion) {
  std::string title = FirstLine(ReadFileText(kSourceDir + "/man/quarvel.1"));
  // .TH QUARVEL 1 DATE "QUARVEL 1.00" "User Commands"
  static const std::regex kTitle(R"re(^\.TH QUARVEL 1 \S+ "QUARVEL ([^"]+)" )re");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(title, match, kTitle)) << title;
  EXPECT_EQ(match[1].str(), kProgramVersion) << title;
}

TEST(VersionTest, NewestChangelogEntryNamesTheVersion) {
  std::string entry = FirstLine(ReadFileText(kSourceDir + "/debian/changelog"));
  // quarvel (UPSTREAM-REVISION) DISTRIBUTION; urgency=...
  static const std::regex kEntry(R"(^quarvel \(([^)]+)-[^-)]+\) )");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(entry, match, kEntry)) << entry;
  EXPECT_EQ(match[1].str(), kProgramVersion) << entry;
}

}  // namespace
}  // namespace quarvel::testing
