// SPDX-License-Identifier: MIT
#include "screen/alloc_notify.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/display.h"
#include "screen/line_sink.h"
#include "screen/screen.h"

namespace quarvel {
namespace {

// These tests show the out-of-memory notice going two ways. With a full screen array it is written
// into the cells, and in line mode it reaches the sink instead. This sink copies each text, so the
// strings stay valid after the call.
class CollectingLines : public LineSink {
 public:
  void Line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

TEST(AllocNotifyTest, TheNoticeClearsTheScreenAndStandsTopLeft) {
  Screen screen(25, 80);
  Display display;  // never started: no frame is sent
  screen.PutText(10, 10, 0x1F, "old text");
  ShowOutOfMemoryNotice(screen, display, nullptr);
  const char* notice = "Out of memory..";
  for (int i = 0; notice[i] != 0; ++i) {
    EXPECT_EQ(screen.CellAt(0, i), 0x0700 | static_cast<std::uint8_t>(notice[i])) << i;
  }
  // The first letter of the old text stood here as 0x1F6F. A blank 0x0720 shows that the whole
  // array was cleared.
  EXPECT_EQ(screen.CellAt(10, 10), 0x0720);
  EXPECT_EQ(screen.cursorRow(), 0);
  EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST(AllocNotifyTest, LineModePrintsTheNoticeAsOneLine) {
  Screen screen;  // a run that ran out before its screen was sized
  Display display;
  display.Start(DisplayMode::kLines, false);
  CollectingLines lines;
  ShowOutOfMemoryNotice(screen, display, &lines);
  EXPECT_EQ(lines.lines, std::vector<std::string>{"Out of memory.."});
  // Line mode leaves the unsized array empty.
  EXPECT_TRUE(screen.cells().empty());
}

}  // namespace
}  // namespace quarvel
