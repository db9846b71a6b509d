// SPDX-License-Identifier: MIT
// A test that needs a missing tool skips on a developer's machine and fails
// under CI=true. The test binary runs itself on one such test, the man page
// rendering, with a PATH on which groff cannot be found.
#include "support/missing_tool.h"

#include <gtest/gtest.h>

#include <string>

#include "support/host.h"
#include "support/run_program.h"

namespace quarvel::testing {
namespace {

ProgramResult RunGroffTestWithoutGroff(const std::string& ci) {
  ProgramOptions options;
  options.env = {{"PATH", "/nonexistent"}, {"CI", ci}};
  return RunProgram({SelfPath(), "--gtest_filter=ManPageTest.GroffRendersItWithoutAWarningAndWithEverySection"},
                    options);
}

TEST(MissingToolTest, SkipsOutsideCiAndFailsUnderCi) {
  if (HostIsWindows()) GTEST_SKIP() << "the tools CI installs are those of the POSIX build";
  struct Case {
    const char* ci;
    int exitCode;
    const char* shown;
  };
  const Case cases[] = {
      {"", 0, "[  SKIPPED ] ManPageTest."},
      {"false", 0, "[  SKIPPED ] ManPageTest."},
      {"true", 1, "[  FAILED  ] ManPageTest."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("CI=") + c.ci);
    ProgramResult result = RunGroffTestWithoutGroff(c.ci);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
    EXPECT_NE(result.out.find(c.shown), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("groff is not installed"), std::string::npos) << result.out;
  }
}

}  // namespace
}  // namespace quarvel::testing
