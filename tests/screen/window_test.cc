// Windows and boxes, checked cell by cell: outlines of every style, the fill,
// texts inside a window, save and restore, and rectangles that do not fit.
#include "screen/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/box_style.h"
#include "screen/text_screen.h"
#include "screen/video_state.h"

namespace quarvel {
namespace {

std::uint16_t Cell(int attribute, std::uint8_t character) {
  return static_cast<std::uint16_t>((attribute << 8) | character);
}

// Every cell different, so a misplaced or missing store shows.
void FillWithPattern() {
  for (std::size_t i = 0; i < videoState.cells.size(); ++i)
    videoState.cells[i] = static_cast<std::uint16_t>(0x5A00 | (0x21 + i % 90));
}

// The character codes of row `row`, columns `left` to `right`.
std::vector<std::uint8_t> RowChars(int row, int left, int right) {
  std::vector<std::uint8_t> chars;
  for (int column = left; column <= right; ++column) chars.push_back(CellAt(row, column) & 0xFF);
  return chars;
}

std::vector<std::uint8_t> BorderRow(std::uint8_t first, int middleCount, std::uint8_t middle, std::uint8_t last) {
  std::vector<std::uint8_t> chars(static_cast<std::size_t>(middleCount) + 2, middle);
  chars.front() = first;
  chars.back() = last;
  return chars;
}

TEST(WindowTest, TitleWindowOutlineFillAndText) {
  InitVideoWithSize(25, 80);
  FillWithPattern();
  auto before = videoState.cells;
  Window* window = WindowCreate(0, 0, 2, 53, 3, 7, 0, 1, ' ');
  EXPECT_EQ(videoState.cells, before);  // creating draws nothing
  WindowOpen(window);
  EXPECT_EQ(RowChars(0, 0, 53), BorderRow(0xDA, 52, 0xC4, 0xBF));
  EXPECT_EQ(RowChars(1, 0, 53), BorderRow(0xB3, 52, ' ', 0xB3));
  EXPECT_EQ(RowChars(2, 0, 53), BorderRow(0xC0, 52, 0xC4, 0xD9));
  for (int row = 0; row <= 2; ++row) {
    for (int column = 0; column <= 53; ++column) {
      bool border = row != 1 || column == 0 || column == 53;
      ASSERT_EQ(CellAt(row, column) >> 8, border ? 3 : 7) << row << "," << column;
    }
    ASSERT_EQ(CellAt(row, 54), before[row * 80 + 54]);
  }
  EXPECT_EQ(CellAt(3, 0), before[3 * 80]);

  WindowText(window, 0, 0, " QUARVEL 1.00");
  EXPECT_EQ(CellAt(1, 1), Cell(7, ' '));
  EXPECT_EQ(CellAt(1, 2), Cell(7, 'Q'));
  EXPECT_EQ(CellAt(1, 13), Cell(7, '0'));
  EXPECT_EQ(CellAt(1, 14), Cell(7, ' '));
  auto drawn = videoState.cells;
  WindowClose(window);  // noSave: the drawing stays
  EXPECT_EQ(videoState.cells, drawn);
}

TEST(WindowTest, WindowTextIsNotClippedToTheWindow) {
  InitVideoWithSize(25, 80);
  Window* window = WindowCreate(2, 10, 5, 14, 3, 0x1E, 0, 1, ' ');
  WindowOpen(window);
  WindowText(window, 1, 2, "abcdef");  // inside is columns 11 to 13
  EXPECT_EQ(CellAt(4, 13), Cell(0x1E, 'a'));
  EXPECT_EQ(CellAt(4, 14), Cell(0x1E, 'b'));  // over the right border
  EXPECT_EQ(CellAt(4, 18), Cell(0x1E, 'f'));
  WindowClose(window);
}

TEST(BoxStyleTest, EveryStyleDrawsItsSixCharacters) {
  struct Case {
    int style;
    std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
  };
  const Case cases[] = {
      {0, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
      {1, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
      {2, 0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},
      {3, 0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    InitVideoWithSize(10, 20);
    FillWithPattern();
    auto before = videoState.cells;
    DrawBox(1, 2, 5, 8, c.style, 0x4E);
    EXPECT_EQ(RowChars(1, 2, 8), BorderRow(c.topLeft, 5, c.horizontal, c.topRight));
    for (int row = 2; row <= 4; ++row) {
      EXPECT_EQ(CellAt(row, 2), Cell(0x4E, c.vertical));
      EXPECT_EQ(CellAt(row, 8), Cell(0x4E, c.vertical));
      for (int column = 3; column <= 7; ++column) EXPECT_EQ(CellAt(row, column), before[row * 20 + column]);
    }
    EXPECT_EQ(RowChars(5, 2, 8), BorderRow(c.bottomLeft, 5, c.horizontal, c.bottomRight));
    EXPECT_EQ(CellAt(1, 5) >> 8, 0x4E);
    EXPECT_EQ(CellAt(5, 8) >> 8, 0x4E);
    EXPECT_EQ(kBoxStyles[c.style].vertical, c.vertical);
  }
}

TEST(WindowTest, FillCharacterFFhLeavesTheInsideAlone) {
  InitVideoWithSize(10, 20);
  FillWithPattern();
  auto before = videoState.cells;
  Window* window = WindowCreate(1, 1, 6, 10, 3, 7, 1, 1, kNoFill);
  WindowOpen(window);
  for (int row = 2; row <= 5; ++row)
    for (int column = 2; column <= 9; ++column) EXPECT_EQ(CellAt(row, column), before[row * 20 + column]);
  EXPECT_EQ(CellAt(1, 1), Cell(3, 0xC9));
  WindowClose(window);

  // Any other fill character, here 0xB0, fills every inside cell.
  window = WindowCreate(1, 1, 6, 10, 3, 0x17, 1, 1, 0xB0);
  WindowOpen(window);
  for (int row = 2; row <= 5; ++row)
    for (int column = 2; column <= 9; ++column) EXPECT_EQ(CellAt(row, column), Cell(0x17, 0xB0));
  WindowClose(window);
}

TEST(WindowTest, TwoColumnsWideHasOnlyCorners) {
  InitVideoWithSize(10, 20);
  FillWithPattern();
  auto before = videoState.cells;
  Window* window = WindowCreate(2, 5, 5, 6, 3, 7, 0, 1, ' ');
  WindowOpen(window);
  EXPECT_EQ(RowChars(2, 5, 6), (std::vector<std::uint8_t>{0xDA, 0xBF}));
  EXPECT_EQ(RowChars(3, 5, 6), (std::vector<std::uint8_t>{0xB3, 0xB3}));
  EXPECT_EQ(RowChars(4, 5, 6), (std::vector<std::uint8_t>{0xB3, 0xB3}));
  EXPECT_EQ(RowChars(5, 5, 6), (std::vector<std::uint8_t>{0xC0, 0xD9}));
  // Nothing else changed: the fill had no columns.
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 20; ++column) {
      if (column < 5 || column > 6 || row < 2 || row > 5) {
        ASSERT_EQ(CellAt(row, column), before[row * 20 + column]);
      }
    }
  }
  WindowClose(window);
}

TEST(WindowTest, SavingWindowGivesBackTheExactScreen) {
  InitVideoWithSize(25, 80);
  FillWithPattern();
  auto before = videoState.cells;
  Window* outer = WindowCreate(3, 4, 12, 40, 0x1F, 0x17, 1, 0, ' ');
  Window* inner = WindowCreate(6, 20, 15, 60, 0x4F, 0x47, 2, 0, ' ');
  WindowOpen(outer);
  WindowText(outer, 0, 0, "outer");
  auto withOuter = videoState.cells;
  EXPECT_NE(withOuter, before);
  WindowOpen(inner);
  WindowText(inner, 2, 3, "inner text");
  WindowClose(inner);
  EXPECT_EQ(videoState.cells, withOuter);
  WindowClose(outer);
  EXPECT_EQ(videoState.cells, before);
}

TEST(RectTest, SaveAndRestoreCopyRowsBackToBack) {
  InitVideoWithSize(10, 20);
  FillWithPattern();
  auto before = videoState.cells;
  std::vector<std::uint16_t> saved(3 * 4, 0);
  SaveRect(5, 2, 8, 4, saved.data());  // columns 5-8, rows 2-4
  for (int i = 0; i < 12; ++i) EXPECT_EQ(saved[i], before[(2 + i / 4) * 20 + 5 + i % 4]) << i;

  ClearScreen();
  RestoreRect(1, 6, 4, 3, saved.data());  // somewhere else
  for (int i = 0; i < 12; ++i) EXPECT_EQ(CellAt(6 + i / 4, 1 + i % 4), saved[i]) << i;
  EXPECT_EQ(CellAt(6, 0), kBlankCell);
  EXPECT_EQ(CellAt(6, 5), kBlankCell);
  EXPECT_EQ(CellAt(9, 1), kBlankCell);
}

// Rectangles partly or wholly off the screen, and rectangles below the
// smallest size: nothing lands outside the cell array, and the too-small or
// unknown ones write nothing at all.
TEST(RectTest, OutOfRangeRectanglesAndStyles) {
  InitVideoWithSize(6, 10);
  FillWithPattern();
  auto before = videoState.cells;
  DrawBox(1, 1, 4, 5, 4, 7);    // no style 4
  DrawBox(1, 1, 4, 5, -1, 7);
  DrawBox(1, 1, 2, 5, 0, 7);    // two rows high
  DrawBox(1, 3, 4, 3, 0, 7);    // one column wide
  FillRect(1, 4, 3, 2, 7, 'x');  // negative width
  FillRect(3, 1, 2, 5, 7, 'x');  // no rows
  RestoreRect(0, 0, 3, 0, before.data());
  RestoreRect(0, 0, -1, 2, before.data());
  RestoreRect(-50, -50, 3, 3, before.data());
  std::vector<std::uint16_t> untouched(4, 0xBEEF);
  SaveRect(3, 1, 1, 2, untouched.data());
  EXPECT_EQ(untouched, std::vector<std::uint16_t>(4, 0xBEEF));
  EXPECT_EQ(videoState.cells, before);

  // A box hanging over every edge draws only its cells on the screen.
  DrawBox(-2, -3, 8, 12, 0, 0x30);
  EXPECT_EQ(videoState.cells.size(), 60u);
  EXPECT_EQ(CellAt(0, 0), before[0]);
  EXPECT_EQ(CellAt(5, 9), before[59]);
  DrawBox(3, 7, 8, 14, 0, 0x30);
  EXPECT_EQ(CellAt(3, 7), Cell(0x30, 0xDA));
  EXPECT_EQ(CellAt(3, 9), Cell(0x30, 0xC4));
  EXPECT_EQ(CellAt(4, 7), Cell(0x30, 0xB3));
  EXPECT_EQ(CellAt(4, 8), before[4 * 10 + 8]);

  FillRect(-5, -5, 100, 100, 0x20, '#');
  for (std::uint16_t cell : videoState.cells) ASSERT_EQ(cell, Cell(0x20, '#'));
  EXPECT_EQ(videoState.cells.size(), 60u);

  // Saving off the screen gives blank cells; restoring there skips them.
  std::vector<std::uint16_t> saved(3 * 3);
  SaveRect(8, 4, 10, 6, saved.data());
  EXPECT_EQ(saved[0], Cell(0x20, '#'));
  EXPECT_EQ(saved[2], kBlankCell);
  EXPECT_EQ(saved[6], kBlankCell);
  std::vector<std::uint16_t> marks(9, Cell(7, 'm'));
  RestoreRect(8, 4, 3, 3, marks.data());
  EXPECT_EQ(CellAt(4, 8), Cell(7, 'm'));
  EXPECT_EQ(CellAt(5, 9), Cell(7, 'm'));
  EXPECT_EQ(CellAt(5, 7), Cell(0x20, '#'));
  EXPECT_EQ(videoState.cells.size(), 60u);

  // A saving window hanging off the screen restores what was on it.
  FillWithPattern();
  before = videoState.cells;
  Window* window = WindowCreate(3, 6, 9, 14, 3, 7, 3, 0, ' ');
  WindowOpen(window);
  EXPECT_EQ(CellAt(3, 6), Cell(3, 0xD5));
  WindowClose(window);
  EXPECT_EQ(videoState.cells, before);
}

}  // namespace
}  // namespace quarvel
