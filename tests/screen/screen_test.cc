// SPDX-License-Identifier: MIT
// The cell array writers: PutText, Clear, ScrollUp, SetCursor.
#include "screen/screen.h"
#include "support/screen_cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>


namespace quarvel {
namespace {

using testing::FillWithPattern;
using testing::TextAt;

// The cast to unsigned char matters for bytes from 0x80 up. Where char is signed, 0xC4 would widen
// to a negative int and its set bits would overwrite the attribute.
std::uint16_t Cell(std::uint8_t attribute, char character) {
  return static_cast<std::uint16_t>((attribute << 8) | static_cast<unsigned char>(character));
}

TEST(PutTextTest, WritesCellsAndRunsOnIntoTheNextRow) {
  Screen screen(25, 80);
  screen.PutText(0, 75, 0x1E, "ABCDEFGHIJKLMNO");  // 15 characters from column 75
  EXPECT_EQ(TextAt(screen, 0, 75, 5), "ABCDE");
  EXPECT_EQ(TextAt(screen, 1, 0, 10), "FGHIJKLMNO");
  EXPECT_EQ(screen.CellAt(0, 75), Cell(0x1E, 'A'));
  EXPECT_EQ(screen.CellAt(1, 9), Cell(0x1E, 'O'));
  // The cells just before and just after the text stay blank, so the run is exactly 15 cells long.
  EXPECT_EQ(screen.CellAt(1, 10), kBlankCell);
  EXPECT_EQ(screen.CellAt(0, 74), kBlankCell);
}

TEST(PutTextTest, ControlBytesAreGlyphsAndTheCursorStays) {
  Screen screen(25, 80);
  // The cursor is put away from both the origin and the text, so a write that moved it would show.
  screen.SetCursor(5, 4);
  screen.PutText(3, 0, 7, std::string("\x07\x09\x0A\x0D", 4));
  EXPECT_EQ(screen.CellAt(3, 0), Cell(7, '\x07'));
  EXPECT_EQ(screen.CellAt(3, 1), Cell(7, '\x09'));
  EXPECT_EQ(screen.CellAt(3, 2), Cell(7, '\x0A'));
  EXPECT_EQ(screen.CellAt(3, 3), Cell(7, '\x0D'));
  EXPECT_EQ(screen.cursorRow(), 5);
  EXPECT_EQ(screen.cursorColumn(), 4);
}

TEST(PutTextTest, EmptyTextAndTextAfterNulWriteNothing) {
  Screen screen(25, 80);
  FillWithPattern(screen);
  // Plain auto makes a copy, so this snapshot does not follow later writes to the screen.
  auto before = screen.cells();
  screen.PutText(2, 2, 7, "");
  EXPECT_EQ(screen.cells(), before);
  // The explicit length keeps the NUL and the Y in the string. Without it the string would end at
  // X and the case would test nothing.
  screen.PutText(2, 2, 7, std::string("X\0Y", 3));
  EXPECT_EQ(screen.CellAt(2, 2), Cell(7, 'X'));
  EXPECT_EQ(screen.CellAt(2, 3), before[2 * 80 + 3]);
}

TEST(PutTextTest, StopsAtTheLastCellOfTheScreen) {
  Screen screen(3, 10);
  // Only columns 7 to 9 are left in the last row, so "abc" fits and the rest is dropped without
  // growing the array.
  screen.PutText(2, 7, 7, "abcdefgh");
  EXPECT_EQ(TextAt(screen, 2, 7, 3), "abc");
  EXPECT_EQ(screen.cells().size(), 30u);
  // Off the screen altogether: nothing.
  auto before = screen.cells();
  screen.PutText(3, 0, 7, "zz");
  screen.PutText(-1, 0, 7, "zz");
  EXPECT_EQ(screen.cells(), before);
}

TEST(ClearTest, EveryCellBecomesTheBlankCell) {
  Screen screen(50, 80);
  FillWithPattern(screen);
  screen.Clear();
  ASSERT_EQ(screen.cells().size(), 4000u);
  for (std::uint16_t cell : screen.cells()) ASSERT_EQ(cell, 0x0720);
}

TEST(ScrollUpTest, MovesTheRectangleAndBlanksTheFreedRow) {
  Screen screen(10, 20);
  FillWithPattern(screen);
  auto before = screen.cells();
  // The rectangle reads top, left, bottom, right, with both ends included: rows 2 to 6 and columns
  // 3 to 10.
  screen.ScrollUp(Rect{2, 3, 6, 10}, 1, 0x17);
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 20; ++column) {
      std::uint16_t cell = screen.CellAt(row, column);
      bool inside = row >= 2 && row <= 6 && column >= 3 && column <= 10;
      if (!inside) {
        ASSERT_EQ(cell, before[row * 20 + column]) << row << "," << column;
      } else if (row < 6) {
        // Each row takes the old contents of the row below, so cell 43 at row 2, column 3 now
        // holds what cell 63 held.
        ASSERT_EQ(cell, before[(row + 1) * 20 + column]) << row << "," << column;
      } else {
        ASSERT_EQ(cell, Cell(0x17, ' ')) << row << "," << column;
      }
    }
  }
}

TEST(ScrollUpTest, SeveralLinesAndZeroLines) {
  Screen screen(10, 20);
  FillWithPattern(screen);
  auto before = screen.cells();
  // Rows 0 to 2 receive old rows 2 to 4, rows 3 and 4 are freed, and row 5 lies outside. Attribute
  // 7 makes the freed cells equal to kBlankCell.
  screen.ScrollUp(Rect{0, 0, 4, 19}, 2, 7);
  EXPECT_EQ(screen.CellAt(0, 5), before[2 * 20 + 5]);
  EXPECT_EQ(screen.CellAt(2, 5), before[4 * 20 + 5]);
  EXPECT_EQ(screen.CellAt(3, 5), kBlankCell);
  EXPECT_EQ(screen.CellAt(4, 5), kBlankCell);
  EXPECT_EQ(screen.CellAt(5, 5), before[5 * 20 + 5]);

  // Zero lines blanks the whole rectangle.
  FillWithPattern(screen);
  screen.ScrollUp(Rect{6, 2, 8, 4}, 0, 0x70);
  for (int row = 6; row <= 8; ++row)
    for (int column = 2; column <= 4; ++column) EXPECT_EQ(screen.CellAt(row, column), Cell(0x70, ' '));
  // These neighbours lie just left of and just below the rectangle. Comparing them with the
  // earlier snapshot relies on FillWithPattern writing the same cells each time.
  EXPECT_EQ(screen.CellAt(6, 1), before[6 * 20 + 1]);
  EXPECT_EQ(screen.CellAt(9, 2), before[9 * 20 + 2]);
}

TEST(SetCursorTest, CountsRowAndColumnFromZeroAndStaysOnTheScreen) {
  Screen screen(25, 80);
  screen.SetCursor(0, 0);
  EXPECT_EQ(screen.cursorRow(), 0);
  EXPECT_EQ(screen.cursorColumn(), 0);
  screen.SetCursor(screen.rows() - 4, 0);
  EXPECT_EQ(screen.cursorRow(), 21);
  EXPECT_EQ(screen.cursorColumn(), 0);
  // Each coordinate is clamped on its own: 100 becomes the last row, 24, and -3 becomes column 0.
  screen.SetCursor(100, -3);
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 0);
  screen.SetCursor(-1, 80);
  EXPECT_EQ(screen.cursorRow(), 0);
  EXPECT_EQ(screen.cursorColumn(), 79);
  screen.Resize(50, 80);
  // The limits follow the new size: 50 - 4 is 46, a row that the former 25 rows would have clamped
  // to 24.
  screen.SetCursor(screen.rows() - 4, 0);
  EXPECT_EQ(screen.cursorRow(), 46);
}

TEST(ResizeTest, BlanksEveryCellAndKeepsTheSizeSane) {
  Screen screen(10, 20);
  screen.PutText(3, 3, 0x1E, "x");
  screen.SetCursor(4, 5);
  // The larger grid could hold the old text and cursor, yet neither survives a resize.
  screen.Resize(12, 30);
  EXPECT_EQ(screen.rows(), 12);
  EXPECT_EQ(screen.columns(), 30);
  ASSERT_EQ(screen.cells().size(), 360u);
  for (std::uint16_t cell : screen.cells()) ASSERT_EQ(cell, kBlankCell);
  EXPECT_EQ(screen.cursorRow(), 0);
  EXPECT_EQ(screen.cursorColumn(), 0);
  // A terminal may report anything: the array stays between 1 x 1 and 1000 x 1000.
  screen.Resize(0, -5);
  EXPECT_EQ(screen.cells().size(), 1u);
  // Both sizes are cut to the upper limit, even 1001, which is just one past it.
  screen.Resize(5000, 1001);
  EXPECT_EQ(screen.rows(), 1000);
  EXPECT_EQ(screen.columns(), 1000);
  // The lower limit of one cell applies to Resize; a default-constructed screen has no cells until
  // it is sized.
  EXPECT_TRUE(Screen().cells().empty());
}

}  // namespace
}  // namespace quarvel
