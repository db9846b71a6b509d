// SPDX-License-Identifier: MIT
#include "support/missing_tool.h"

#include <cstdlib>
#include <cstring>

#include "support/host.h"

namespace quarvel::testing {

// Decides how a missing tool counts; the result kind and the leading words both ask
// MissingToolFails, so they agree.
bool MissingToolFails() {
  const char* ci = std::getenv("CI");
  // The match is exact: CI=1 or CI=TRUE still means a skip.
  return ci != nullptr && std::strcmp(ci, "true") == 0 && !HostIsWindows();
}

::testing::TestPartResult::Type MissingToolResult() {
  return MissingToolFails() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

const char* MissingToolPrefix() {
  return MissingToolFails() ? "CI=true, where every tool the tests use is installed, and one is missing:" : "";
}

}  // namespace quarvel::testing
