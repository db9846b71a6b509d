// SPDX-License-Identifier: MIT
// Tests that use a tool of the machine (groff, tmux, strace, Python's
// jsonschema, the peers crashmail and jamnntpd, Wine) skip with their reason
// when it is missing: a developer's machine need not have them all. CI
// installs every one of them (.ci/run, .ci/windows), so there a missing tool
// means a package that could not be installed, and the test fails instead
// of passing over what it should check. A skip by design (a test that does
// not apply on Windows, sample bases that are not beside the clone) is a
// plain GTEST_SKIP, not this.
#ifndef QUARVEL_TESTS_SUPPORT_MISSING_TOOL_H_
#define QUARVEL_TESTS_SUPPORT_MISSING_TOOL_H_

#include <gtest/gtest.h>

namespace quarvel::testing {

// True when a missing tool fails the test: the environment has CI=true and
// the tests run on the POSIX build, the one CI installs the tools for (the
// Windows build's tests run under Wine, which cannot start Linux programs).
bool MissingToolFails();

// What a test that meets a missing tool records: a fatal failure under CI,
// else a skip.
::testing::TestPartResult::Type MissingToolResult();

// The words that lead the reason: under CI they say why it is a failure.
const char* MissingToolPrefix();

}  // namespace quarvel::testing

// Ends the test (or its SetUp) for a tool that is not there, as GTEST_SKIP()
// does, with the streamed reason: a skip, or under CI a failure.
//   if (groff.empty()) QUARVEL_SKIP_FOR_MISSING_TOOL() << "groff is not installed";
// It is GoogleTest's own GTEST_SKIP() with the kind of the result chosen.
#define QUARVEL_SKIP_FOR_MISSING_TOOL()                                                      \
  return GTEST_MESSAGE_AT_(__FILE__, __LINE__, ::quarvel::testing::MissingToolPrefix(), \
                           ::quarvel::testing::MissingToolResult())

// For a tool that only adds a check to a test whose other checks go on
// without it: under CI a missing tool is a failure and the test goes on;
// elsewhere nothing is recorded.
//   QUARVEL_EXPECT_TOOL(StraceWorks()) << "strace cannot trace here";
#define QUARVEL_EXPECT_TOOL(present)                                        \
  if ((present) || !::quarvel::testing::MissingToolFails()) {               \
  } else                                                                    \
    ADD_FAILURE() << ::quarvel::testing::MissingToolPrefix()

#endif  // QUARVEL_TESTS_SUPPORT_MISSING_TOOL_H_
