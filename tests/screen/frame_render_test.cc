// SPDX-License-Identifier: MIT
// The bytes of a frame: UTF-8 glyphs of code page 437, PC attributes as ANSI
// colours, only changed cells after the first frame, and the closing reset
// and cursor placement. Also the presenter writing frames to a pipe.
#include "screen/frame_render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/cp437.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "support/host.h"
#include "support/run_program.h"

namespace quarvel {
namespace {

using Cells = std::vector<std::uint16_t>;

constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kClear = "\x1b[0m\x1b[2J\x1b[H";

std::uint16_t Cell(std::uint8_t attribute, std::uint8_t character) {
  return static_cast<std::uint16_t>((attribute << 8) | character);
}

std::string Render(const Cells& cells, const Cells* previous, int rows, int columns, bool color = true,
                   int cursorRow = 0, int cursorColumn = 0) {
  FrameInput input;
  input.previous = previous;
  input.cells = &cells;
  input.rows = rows;
  input.columns = columns;
  input.cursorRow = cursorRow;
  input.cursorColumn = cursorColumn;
  input.color = color;
  return RenderFrame(input);
}

// The frame without its escape sequences: the glyphs alone.
std::string GlyphsOnly(const std::string& frame) {
  std::string glyphs;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (frame[i] == '\x1b') {
      ++i;  // '['
      while (i + 1 < frame.size() && !((frame[i + 1] >= 'A' && frame[i + 1] <= 'Z') ||
                                       (frame[i + 1] >= 'a' && frame[i + 1] <= 'z')))
        ++i;
      ++i;  // the final letter
      continue;
    }
    glyphs.push_back(frame[i]);
  }
  return glyphs;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Cp437Test, GlyphTable) {
  struct Case {
    std::uint8_t code;
    const char* utf8;
  };
  const Case cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x07, "•"}, {0x09, "○"}, {0x0A, "◙"}, {0x0D, "♪"}, {0x1F, "▼"},
      {0x20, " "}, {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0xB3, "│"}, {0xC4, "─"},
      {0xC9, "╔"}, {0xDA, "┌"}, {0xD9, "┘"}, {0xDB, "█"}, {0xE1, "ß"}, {0xFE, "■"}, {0xFF, " "},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUtf8(c.code), c.utf8) << int(c.code);
  // Every code is one glyph: valid UTF-8 of one code point, never empty.
  for (int code = 0; code < 256; ++code) {
    std::string_view glyph = Cp437ToUtf8(static_cast<std::uint8_t>(code));
    ASSERT_FALSE(glyph.empty()) << code;
    unsigned char lead = static_cast<unsigned char>(glyph[0]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    EXPECT_EQ(glyph.size(), length) << code;
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(glyph, std::string(1, static_cast<char>(code)));
    }
  }
}

TEST(RenderFrameTest, FirstFrameClearsAndDrawsEveryCell) {
  Cells cells = {Cell(3, 0xDA), Cell(3, 0xC4), Cell(3, 0xBF), Cell(7, 0x07), Cell(4, 0xDB), Cell(7, 'Q')};
  std::string frame = Render(cells, nullptr, 2, 3, true, 1, 2);
  EXPECT_EQ(frame.rfind(std::string(kHideCursor) + kClear, 0), 0u) << frame;
  EXPECT_EQ(GlyphsOnly(frame), "┌─┐•█Q");
  // Each row starts with an explicit position; the row's cells follow on.
  EXPECT_NE(frame.find("\x1b[1;1H\x1b[36;40m┌─┐"), std::string::npos) << frame;
  EXPECT_NE(frame.find("\x1b[2;1H\x1b[37;40m•\x1b[31;40m█\x1b[37;40mQ"), std::string::npos) << frame;
  EXPECT_TRUE(EndsWith(frame, "\x1b[0m\x1b[2;3H\x1b[?25h")) << frame;
  EXPECT_EQ(frame.find("\x1b[?1049"), std::string::npos);  // never the alternate screen
  EXPECT_EQ(frame.find('\n'), std::string::npos);
}

TEST(RenderFrameTest, AttributesBecomeAnsiColours) {
  struct Case {
    std::uint8_t attribute;
    const char* sgr;
  };
  // PC colours run blue, green, cyan, red, magenta, brown, grey; ANSI red,
  // green, yellow, blue, magenta, cyan, white.
  const Case cases[] = {
      {0x70, "\x1b[30;47m"}, {0x1E, "\x1b[93;44m"}, {0x04, "\x1b[31;40m"}, {0x03, "\x1b[36;40m"},
      {0x01, "\x1b[34;40m"}, {0x0E, "\x1b[93;40m"}, {0x07, "\x1b[37;40m"}, {0x08, "\x1b[90;40m"},
      {0x0F, "\x1b[97;40m"}, {0x46, "\x1b[33;41m"}, {0x25, "\x1b[35;42m"}, {0xC9, "\x1b[94;101m"},
      {0xF0, "\x1b[30;107m"},
  };
  for (const Case& c : cases) {
    Cells cells = {Cell(c.attribute, 'x')};
    std::string frame = Render(cells, nullptr, 1, 1);
    EXPECT_NE(frame.find(std::string(c.sgr) + "x"), std::string::npos) << int(c.attribute) << ": " << frame;
  }
}

TEST(RenderFrameTest, ColourIsSentOnlyWhenItChanges) {
  Cells cells(10, Cell(0x1E, 'a'));
  cells[7] = Cell(0x70, 'b');
  std::string frame = Render(cells, nullptr, 1, 10);
  EXPECT_NE(frame.find("\x1b[93;44maaaaaaa\x1b[30;47mb\x1b[93;44maa"), std::string::npos) << frame;
}

TEST(RenderFrameTest, LaterFrameSendsOnlyChangedCells) {
  Cells first(4 * 10, Cell(7, ' '));
  Cells second = first;
  second[1 * 10 + 4] = Cell(7, '4');  // a run of two at row 1, columns 4 and 5
  second[1 * 10 + 5] = Cell(7, '2');
  second[3 * 10 + 9] = Cell(0x1E, 0xDB);  // the last cell of the screen
  std::string frame = Render(second, &first, 4, 10, true, 2, 0);
  EXPECT_EQ(frame,
            "\x1b[?25l"
            "\x1b[2;5H\x1b[37;40m42"
            "\x1b[4;10H\x1b[93;44m█"
            "\x1b[0m\x1b[3;1H\x1b[?25h");
}

TEST(RenderFrameTest, NoChangesOnlyPlacesTheCursor) {
  Cells cells(25 * 80, kBlankCell);
  std::string frame = Render(cells, &cells, 25, 80, true, 21, 0);
  EXPECT_EQ(frame, "\x1b[?25l\x1b[0m\x1b[22;1H\x1b[?25h");
}

TEST(RenderFrameTest, ARunThatCrossesARowIsPlacedAgain) {
  Cells first(2 * 3, Cell(7, ' '));
  Cells second = first;
  second[2] = Cell(7, 'a');
  second[3] = Cell(7, 'b');
  std::string frame = Render(second, &first, 2, 3);
  EXPECT_NE(frame.find("\x1b[1;3H\x1b[37;40ma\x1b[2;1Hb"), std::string::npos) << frame;
}

TEST(RenderFrameTest, WithoutColourNoColourSequences) {
  Cells cells = {Cell(0x70, 'A'), Cell(0x1E, 0xC4), Cell(0x04, 0xDB), Cell(0x01, 'z')};
  std::string frame = Render(cells, nullptr, 1, 4, false);
  EXPECT_EQ(frame, "\x1b[?25l\x1b[0m\x1b[2J\x1b[H\x1b[1;1HA─█z\x1b[0m\x1b[1;1H\x1b[?25h");
  Cells changed = cells;
  changed[3] = Cell(0x4F, 'y');
  frame = Render(changed, &cells, 1, 4, false, 0, 3);
  EXPECT_EQ(frame, "\x1b[?25l\x1b[1;4Hy\x1b[0m\x1b[1;4H\x1b[?25h");
}

TEST(RenderFrameTest, APreviousFrameOfAnotherSizeIsRedrawn) {
  Cells small(4, kBlankCell);
  Cells cells(6, Cell(7, 'k'));
  std::string frame = Render(cells, &small, 2, 3);
  EXPECT_NE(frame.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(GlyphsOnly(frame), "kkkkkk");
}

// The presenter end to end: a child process with a pipe on standard output
// sends two frames; the second carries only the cell that changed. The child
// is this test binary again, running this test with kPresenterChild set.
constexpr const char* kPresenterChild = "QUARVEL_PRESENTER_CHILD";

TEST(PresenterTest, SecondFrameThroughAPipeHoldsOnlyTheChange) {
  if (std::getenv(kPresenterChild) != nullptr) {
    Screen screen(25, 80);
    Display display;
    display.Start(DisplayMode::kFullScreen, true);
    screen.PutText(0, 0, 7, "hello");
    display.PresentFinalFrame(screen);
    screen.PutText(5, 10, 0x1E, "Z");
    screen.SetCursor(21, 0);
    display.PresentFinalFrame(screen);
    std::_Exit(0);
  }
  testing::ProgramResult child =
      testing::RunProgram({testing::SelfPath(), "--gtest_filter=PresenterTest.SecondFrameThroughAPipeHoldsOnlyTheChange"},
                          {.timeoutSeconds = 60, .env = {{kPresenterChild, "1"}}});
  ASSERT_FALSE(child.timedOut);
  EXPECT_EQ(child.exitCode, 0) << child.err;
  // The test framework's own lines come before the first frame.
  std::size_t first = child.out.find(kHideCursor);
  ASSERT_NE(first, std::string::npos) << child.out;
  std::string output = child.out.substr(first);

  std::size_t second = output.find(kHideCursor, 1);
  ASSERT_NE(second, std::string::npos) << output;
  std::string firstFrame = output.substr(0, second);
  std::string secondFrame = output.substr(second);
  EXPECT_NE(firstFrame.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(GlyphsOnly(firstFrame).substr(0, 5), "hello");
  EXPECT_EQ(GlyphsOnly(firstFrame).size(), 25u * 80u);
  EXPECT_EQ(secondFrame, "\x1b[?25l\x1b[6;11H\x1b[93;44mZ\x1b[0m\x1b[22;1H\x1b[?25h");
}

}  // namespace
}  // namespace quarvel
