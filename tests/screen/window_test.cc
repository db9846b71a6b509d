// SPDX-License-Identifier: MIT
// Windows and boxes, checked cell by cell: outlines of every style, the fill,
// texts inside a window, save and restore, and rectangles that do not fit.
#include "screen/window.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "screen/box_style.h"
#include "screen/screen.h"
#include "support/screen_cells.h"

namespace quarvel {
namespace {

using testing::FillWithPattern;

std::uint16_t Cell(int attribute, std::uint8_t character) {
  return static_cast<std::uint16_t>((attribute << 8) | character);
}

// The character codes of row `row`, columns `left` to `right`.
std::vector<std::uint8_t> RowChars(const Screen& screen, int row, int left, int right) {
  std::vector<std::uint8_t> chars;
  for (int column = left; column <= right; ++column) chars.push_back(screen.CellAt(row, column) & 0xFF);
  return chars;
}

// A window as the layout makes them: style and attributes, saving or not.
WindowStyle Style(int borderAttribute, int textAttribute, int boxStyle, bool savesCovered, std::uint8_t fillChar) {
  return WindowStyle{.borderAttribute = static_cast<std::uint8_t>(borderAttribute),
                     .textAttribute = static_cast<std::uint8_t>(textAttribute),
                     .boxStyle = boxStyle,
                     .fillChar = fillChar,
                     .savesCovered = savesCovered};
}

std::vector<std::uint8_t> BorderRow(std::uint8_t first, int middleCount, std::uint8_t middle, std::uint8_t last) {
  std::vector<std::uint8_t> chars(static_cast<std::size_t>(middleCount) + 2, middle);
  chars.front() = first;
  chars.back() = last;
  return chars;
}

TEST(WindowTest, TitleWindowOutlineFillAndText) {
  Screen screen(25, 80);
  FillWithPattern(screen);
  auto before = screen.cells();
  Window window(Rect{0, 0, 2, 53}, Style(3, 7, 0, false, ' '));
  EXPECT_EQ(screen.cells(), before);  // creating draws nothing
  window.Open(screen);
  EXPECT_EQ(RowChars(screen, 0, 0, 53), BorderRow(0xDA, 52, 0xC4, 0xBF));
  EXPECT_EQ(RowChars(screen, 1, 0, 53), BorderRow(0xB3, 52, ' ', 0xB3));
  EXPECT_EQ(RowChars(screen, 2, 0, 53), BorderRow(0xC0, 52, 0xC4, 0xD9));
  for (int row = 0; row <= 2; ++row) {
    for (int column = 0; column <= 53; ++column) {
      bool border = row != 1 || column == 0 || column == 53;
      ASSERT_EQ(screen.CellAt(row, column) >> 8, border ? 3 : 7) << row << "," << column;
    }
    ASSERT_EQ(screen.CellAt(row, 54), before[row * 80 + 54]);
  }
  EXPECT_EQ(screen.CellAt(3, 0), before[3 * 80]);

  window.Text(screen, 0, 0, " QUARVEL 1.00");
  EXPECT_EQ(screen.CellAt(1, 1), Cell(7, ' '));
  EXPECT_EQ(screen.CellAt(1, 2), Cell(7, 'Q'));
  EXPECT_EQ(screen.CellAt(1, 13), Cell(7, '0'));
  EXPECT_EQ(screen.CellAt(1, 14), Cell(7, ' '));
  auto drawn = screen.cells();
  window.Close(screen);  // noSave: the drawing stays
  EXPECT_EQ(screen.cells(), drawn);
}

TEST(WindowTest, WindowTextIsNotClippedToTheWindow) {
  Screen screen(25, 80);
  Window window(Rect{2, 10, 5, 14}, Style(3, 0x1E, 0, false, ' '));
  window.Open(screen);
  window.Text(screen, 1, 2, "abcdef");  // inside is columns 11 to 13
  EXPECT_EQ(screen.CellAt(4, 13), Cell(0x1E, 'a'));
  EXPECT_EQ(screen.CellAt(4, 14), Cell(0x1E, 'b'));  // over the right border
  EXPECT_EQ(screen.CellAt(4, 18), Cell(0x1E, 'f'));
  window.Close(screen);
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
    Screen screen(10, 20);
    FillWithPattern(screen);
    auto before = screen.cells();
    DrawBox(screen, Rect{1, 2, 5, 8}, c.style, 0x4E);
    EXPECT_EQ(RowChars(screen, 1, 2, 8), BorderRow(c.topLeft, 5, c.horizontal, c.topRight));
    for (int row = 2; row <= 4; ++row) {
      EXPECT_EQ(screen.CellAt(row, 2), Cell(0x4E, c.vertical));
      EXPECT_EQ(screen.CellAt(row, 8), Cell(0x4E, c.vertical));
      for (int column = 3; column <= 7; ++column) EXPECT_EQ(screen.CellAt(row, column), before[row * 20 + column]);
    }
    EXPECT_EQ(RowChars(screen, 5, 2, 8), BorderRow(c.bottomLeft, 5, c.horizontal, c.bottomRight));
    EXPECT_EQ(screen.CellAt(1, 5) >> 8, 0x4E);
    EXPECT_EQ(screen.CellAt(5, 8) >> 8, 0x4E);
    EXPECT_EQ(kBoxStyles[c.style].vertical, c.vertical);
  }
}

TEST(WindowTest, FillCharacterFFhLeavesTheInsideAlone) {
  Screen screen(10, 20);
  FillWithPattern(screen);
  auto before = screen.cells();
  Window window(Rect{1, 1, 6, 10}, Style(3, 7, 1, false, kNoFill));
  window.Open(screen);
  for (int row = 2; row <= 5; ++row)
    for (int column = 2; column <= 9; ++column) EXPECT_EQ(screen.CellAt(row, column), before[row * 20 + column]);
  EXPECT_EQ(screen.CellAt(1, 1), Cell(3, 0xC9));
  window.Close(screen);

  // Any other fill character, here 0xB0, fills every inside cell.
  window = Window(Rect{1, 1, 6, 10}, Style(3, 0x17, 1, false, 0xB0));
  window.Open(screen);
  for (int row = 2; row <= 5; ++row)
    for (int column = 2; column <= 9; ++column) EXPECT_EQ(screen.CellAt(row, column), Cell(0x17, 0xB0));
  window.Close(screen);
}

TEST(WindowTest, TwoColumnsWideHasOnlyCorners) {
  Screen screen(10, 20);
  FillWithPattern(screen);
  auto before = screen.cells();
  Window window(Rect{2, 5, 5, 6}, Style(3, 7, 0, false, ' '));
  window.Open(screen);
  EXPECT_EQ(RowChars(screen, 2, 5, 6), (std::vector<std::uint8_t>{0xDA, 0xBF}));
  EXPECT_EQ(RowChars(screen, 3, 5, 6), (std::vector<std::uint8_t>{0xB3, 0xB3}));
  EXPECT_EQ(RowChars(screen, 4, 5, 6), (std::vector<std::uint8_t>{0xB3, 0xB3}));
  EXPECT_EQ(RowChars(screen, 5, 5, 6), (std::vector<std::uint8_t>{0xC0, 0xD9}));
  // Nothing else changed: the fill had no columns.
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 20; ++column) {
      if (column < 5 || column > 6 || row < 2 || row > 5) {
        ASSERT_EQ(screen.CellAt(row, column), before[row * 20 + column]);
      }
    }
  }
  window.Close(screen);
}

TEST(WindowTest, SavingWindowGivesBackTheExactScreen) {
  Screen screen(25, 80);
  FillWithPattern(screen);
  auto before = screen.cells();
  Window outer(Rect{3, 4, 12, 40}, Style(0x1F, 0x17, 1, true, ' '));
  Window inner(Rect{6, 20, 15, 60}, Style(0x4F, 0x47, 2, true, ' '));
  outer.Open(screen);
  outer.Text(screen, 0, 0, "outer");
  auto withOuter = screen.cells();
  EXPECT_NE(withOuter, before);
  inner.Open(screen);
  inner.Text(screen, 2, 3, "inner text");
  inner.Close(screen);
  EXPECT_EQ(screen.cells(), withOuter);
  outer.Close(screen);
  EXPECT_EQ(screen.cells(), before);
}

TEST(WindowTest, ASavingWindowRestoresOnceAndCanBeOpenedAgain) {
  Screen screen(10, 20);
  FillWithPattern(screen);
  const auto before = screen.cells();
  Window window(Rect{2, 2, 6, 12}, Style(3, 7, 0, true, ' '));
  window.Close(screen);  // never opened: nothing to put back
  EXPECT_EQ(screen.cells(), before);
  window.Open(screen);
  window.Close(screen);
  EXPECT_EQ(screen.cells(), before);
  screen.PutText(3, 3, 0x1E, "later");
  const auto later = screen.cells();
  window.Close(screen);  // the saved cells went back already
  EXPECT_EQ(screen.cells(), later);
  window.Open(screen);
  window.Close(screen);
  EXPECT_EQ(screen.cells(), later);
}

TEST(WindowTest, AWindowTooLargeForTheHeapThrowsWhenItSavesAndDrawsNothing) {
#ifdef QUARVEL_SANITIZED
  GTEST_SKIP() << "AddressSanitizer ends the process on an impossible allocation instead of failing it";
#endif
  Screen screen(6, 10);
  FillWithPattern(screen);
  const auto before = screen.cells();
  // More cells than any heap holds, and more than a vector can count.
  for (Rect frame : {Rect{0, 0, 1 << 30, 1 << 30}, Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}}) {
    Window window(frame, Style(3, 7, 0, true, ' '));
    EXPECT_THROW(window.Open(screen), std::bad_alloc);
    EXPECT_EQ(screen.cells(), before);
  }
}

TEST(RectTest, SaveAndRestoreCopyRowsBackToBack) {
  Screen screen(10, 20);
  FillWithPattern(screen);
  auto before = screen.cells();
  std::vector<std::uint16_t> saved = screen.Save(Rect{2, 5, 4, 8});  // rows 2-4, columns 5-8
  ASSERT_EQ(saved.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(saved[i], before[(2 + i / 4) * 20 + 5 + i % 4]) << i;

  screen.Clear();
  screen.Restore(Rect{6, 1, 8, 4}, saved);  // somewhere else
  for (int i = 0; i < 12; ++i) EXPECT_EQ(screen.CellAt(6 + i / 4, 1 + i % 4), saved[i]) << i;
  EXPECT_EQ(screen.CellAt(6, 0), kBlankCell);
  EXPECT_EQ(screen.CellAt(6, 5), kBlankCell);
  EXPECT_EQ(screen.CellAt(9, 1), kBlankCell);
}

// Rectangles partly or wholly off the screen, and rectangles below the
// smallest size: nothing lands outside the cell array, and the too-small or
// unknown ones write nothing at all.
TEST(RectTest, OutOfRangeRectanglesAndStyles) {
  Screen screen(6, 10);
  FillWithPattern(screen);
  auto before = screen.cells();
  DrawBox(screen, Rect{1, 1, 4, 5}, 4, 7);    // no style 4
  DrawBox(screen, Rect{1, 1, 4, 5}, -1, 7);
  DrawBox(screen, Rect{1, 1, 2, 5}, 0, 7);    // two rows high
  DrawBox(screen, Rect{1, 3, 4, 3}, 0, 7);    // one column wide
  screen.Fill(Rect{1, 4, 3, 2}, 7, 'x');  // negative width
  screen.Fill(Rect{3, 1, 2, 5}, 7, 'x');  // no rows
  screen.Restore(Rect{0, 0, -1, 2}, before);      // no rows
  screen.Restore(Rect{0, 0, 1, -2}, before);      // negative width
  screen.Restore(Rect{-50, -50, -48, -48}, before);  // wholly off the screen
  screen.Restore(Rect{0, 0, 2, 2}, std::vector<std::uint16_t>(8, 0xBEEF));  // fewer cells than the rectangle
  EXPECT_TRUE(screen.Save(Rect{1, 3, 2, 1}).empty());  // right before left
  EXPECT_EQ(screen.cells(), before);

  // A box hanging over every edge draws only its cells on the screen.
  DrawBox(screen, Rect{-2, -3, 8, 12}, 0, 0x30);
  EXPECT_EQ(screen.cells().size(), 60u);
  EXPECT_EQ(screen.CellAt(0, 0), before[0]);
  EXPECT_EQ(screen.CellAt(5, 9), before[59]);
  DrawBox(screen, Rect{3, 7, 8, 14}, 0, 0x30);
  EXPECT_EQ(screen.CellAt(3, 7), Cell(0x30, 0xDA));
  EXPECT_EQ(screen.CellAt(3, 9), Cell(0x30, 0xC4));
  EXPECT_EQ(screen.CellAt(4, 7), Cell(0x30, 0xB3));
  EXPECT_EQ(screen.CellAt(4, 8), before[4 * 10 + 8]);

  screen.Fill(Rect{-5, -5, 100, 100}, 0x20, '#');
  for (std::uint16_t cell : screen.cells()) ASSERT_EQ(cell, Cell(0x20, '#'));
  EXPECT_EQ(screen.cells().size(), 60u);

  // Saving off the screen gives blank cells; restoring there skips them.
  std::vector<std::uint16_t> saved = screen.Save(Rect{4, 8, 6, 10});
  ASSERT_EQ(saved.size(), 9u);
  EXPECT_EQ(saved[0], Cell(0x20, '#'));
  EXPECT_EQ(saved[2], kBlankCell);
  EXPECT_EQ(saved[6], kBlankCell);
  std::vector<std::uint16_t> marks(9, Cell(7, 'm'));
  screen.Restore(Rect{4, 8, 6, 10}, marks);
  EXPECT_EQ(screen.CellAt(4, 8), Cell(7, 'm'));
  EXPECT_EQ(screen.CellAt(5, 9), Cell(7, 'm'));
  EXPECT_EQ(screen.CellAt(5, 7), Cell(0x20, '#'));
  EXPECT_EQ(screen.cells().size(), 60u);

  // A saving window hanging off the screen restores what was on it.
  FillWithPattern(screen);
  before = screen.cells();
  Window window(Rect{3, 6, 9, 14}, Style(3, 7, 3, true, ' '));
  window.Open(screen);
  EXPECT_EQ(screen.CellAt(3, 6), Cell(3, 0xD5));
  window.Close(screen);
  EXPECT_EQ(screen.cells(), before);
}

}  // namespace
}  // namespace quarvel
