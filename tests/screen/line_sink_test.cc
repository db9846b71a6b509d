// SPDX-License-Identifier: MIT
// Standard output as a line sink: what reaches the file descriptor. The
// writer is this test binary again, run with kLineSinkChild set.
#include "screen/line_sink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/host.h"
#include "support/run_program.h"

namespace quarvel {
namespace {

constexpr const char* kLineSinkChild = "QUARVEL_LINE_SINK_CHILD";
constexpr const char* kMarker = "--- lines ---";

TEST(StandardOutputLinesTest, EachTextIsOneLineWithControlBytesShownAsQuestionMarks) {
  // Longer than the sink's buffer, so that it is written in pieces.
  const std::string longText = std::string(5000, 'x') + "\x1b" + std::string(4000, 'y');
  if (std::getenv(kLineSinkChild) != nullptr) {
    StandardOutputLines lines;
    lines.Line(kMarker);
    lines.Line("plain text");
    constexpr char kControls[] = "bell\x07 tab\t cr\r lf\n del\x7F \x1b[2J";
    lines.Line(std::string(kControls, sizeof kControls - 1));
    lines.Line("");
    lines.Line("\xC4\xB3 bytes from 80h stay");
    lines.Line(longText);
    std::_Exit(0);
  }
  testing::ProgramResult child = testing::RunProgram(
      {testing::SelfPath(), "--gtest_filter=StandardOutputLinesTest.EachTextIsOneLineWithControlBytesShownAsQuestionMarks"},
      {.timeoutSeconds = 60, .env = {{kLineSinkChild, "1"}}});
  ASSERT_FALSE(child.timedOut);
  EXPECT_EQ(child.exitCode, 0) << child.err;
  // The test framework's own lines come before the marker.
  std::size_t start = child.out.find(kMarker);
  ASSERT_NE(start, std::string::npos) << child.out;
  std::string expectedLong = longText;
  expectedLong[5000] = '?';
  EXPECT_EQ(child.out.substr(start), std::string(kMarker) + "\n" +
                                         "plain text\n"
                                         "bell? tab? cr? lf? del? ?[2J\n"
                                         "\n"
                                         "\xC4\xB3 bytes from 80h stay\n" +
                                         expectedLong + "\n");
}

}  // namespace
}  // namespace quarvel
