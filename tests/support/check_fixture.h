// A fixture for tests that run parts of the checker in-process: an 80 x 25
// screen that is never shown, every ShowMessage text collected, fatal stops
// turned into a C++ exception the test can catch, fresh run totals, and a
// private temporary directory.
#ifndef QUARVEL_TESTS_SUPPORT_CHECK_FIXTURE_H_
#define QUARVEL_TESTS_SUPPORT_CHECK_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace quarvel::testing {

// Thrown in place of ending the process with exit code 254.
struct FatalStopped {
  std::string text;
};

// A fatal-stop hook (SetFatalHookForTesting) that throws FatalStopped.
[[noreturn]] void ThrowFatalStopped(std::string_view text);

class CheckFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The messages shown since SetUp (or since the last ClearMessages).
  const std::vector<std::string>& messages() const { return messages_; }
  void ClearMessages() { messages_.clear(); }

  TempDir dir_;

 private:
  std::vector<std::string> messages_;
};

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_CHECK_FIXTURE_H_
