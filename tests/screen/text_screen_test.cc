// The cell array writers: PutText, ClearScreen, ScrollUp, SetCursor, and the
// message line that scrolls the message window on top of them.
#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "present/screen_presenter.h"
#include "screen/video_state.h"

namespace quarvel {
namespace {

std::uint16_t Cell(std::uint8_t attribute, char character) {
  return static_cast<std::uint16_t>((attribute << 8) | static_cast<unsigned char>(character));
}

// The characters of `count` cells from (row, column) on, running into the
// following rows as the cell array does.
std::string TextAt(int row, int column, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    int index = row * videoState.columns + column + i;
    text.push_back(static_cast<char>(videoState.cells[static_cast<std::size_t>(index)] & 0xFF));
  }
  return text;
}

// Marks every cell with a distinct value so that a stray store shows.
void FillWithPattern() {
  for (std::size_t i = 0; i < videoState.cells.size(); ++i)
    videoState.cells[i] = static_cast<std::uint16_t>(0x1E00 | ('A' + i % 26));
}

TEST(PutTextTest, WritesCellsAndRunsOnIntoTheNextRow) {
  InitVideoWithSize(25, 80);
  PutText(0, 75, 0x1E, "ABCDEFGHIJKLMNO");  // 15 characters from column 75
  EXPECT_EQ(TextAt(0, 75, 5), "ABCDE");
  EXPECT_EQ(TextAt(1, 0, 10), "FGHIJKLMNO");
  EXPECT_EQ(CellAt(0, 75), Cell(0x1E, 'A'));
  EXPECT_EQ(CellAt(1, 9), Cell(0x1E, 'O'));
  EXPECT_EQ(CellAt(1, 10), kBlankCell);
  EXPECT_EQ(CellAt(0, 74), kBlankCell);
}

TEST(PutTextTest, ControlBytesAreGlyphsAndTheCursorStays) {
  InitVideoWithSize(25, 80);
  SetCursor(5, 6);
  PutText(3, 0, 7, std::string("\x07\x09\x0A\x0D", 4));
  EXPECT_EQ(CellAt(3, 0), Cell(7, '\x07'));
  EXPECT_EQ(CellAt(3, 1), Cell(7, '\x09'));
  EXPECT_EQ(CellAt(3, 2), Cell(7, '\x0A'));
  EXPECT_EQ(CellAt(3, 3), Cell(7, '\x0D'));
  EXPECT_EQ(videoState.cursorRow, 5);
  EXPECT_EQ(videoState.cursorColumn, 4);
}

TEST(PutTextTest, EmptyTextAndTextAfterNulWriteNothing) {
  InitVideoWithSize(25, 80);
  FillWithPattern();
  auto before = videoState.cells;
  PutText(2, 2, 7, "");
  EXPECT_EQ(videoState.cells, before);
  PutText(2, 2, 7, std::string("X\0Y", 3));
  EXPECT_EQ(CellAt(2, 2), Cell(7, 'X'));
  EXPECT_EQ(CellAt(2, 3), before[2 * 80 + 3]);
}

TEST(PutTextTest, StopsAtTheLastCellOfTheScreen) {
  InitVideoWithSize(3, 10);
  PutText(2, 7, 7, "abcdefgh");
  EXPECT_EQ(TextAt(2, 7, 3), "abc");
  EXPECT_EQ(videoState.cells.size(), 30u);
  // Off the screen altogether: nothing.
  auto before = videoState.cells;
  PutText(3, 0, 7, "zz");
  PutText(-1, 0, 7, "zz");
  EXPECT_EQ(videoState.cells, before);
}

TEST(ClearScreenTest, EveryCellBecomesTheBlankCell) {
  InitVideoWithSize(50, 80);
  FillWithPattern();
  ClearScreen();
  ASSERT_EQ(videoState.cells.size(), 4000u);
  for (std::uint16_t cell : videoState.cells) ASSERT_EQ(cell, 0x0720);
}

TEST(ScrollUpTest, MovesTheRectangleAndBlanksTheFreedRow) {
  InitVideoWithSize(10, 20);
  FillWithPattern();
  auto before = videoState.cells;
  ScrollUp(1, 2, 3, 6, 10, 0x17);
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 20; ++column) {
      std::uint16_t cell = CellAt(row, column);
      bool inside = row >= 2 && row <= 6 && column >= 3 && column <= 10;
      if (!inside) {
        ASSERT_EQ(cell, before[row * 20 + column]) << row << "," << column;
      } else if (row < 6) {
        ASSERT_EQ(cell, before[(row + 1) * 20 + column]) << row << "," << column;
      } else {
        ASSERT_EQ(cell, Cell(0x17, ' ')) << row << "," << column;
      }
    }
  }
}

TEST(ScrollUpTest, SeveralLinesAndZeroLines) {
  InitVideoWithSize(10, 20);
  FillWithPattern();
  auto before = videoState.cells;
  ScrollUp(2, 0, 0, 4, 19, 7);
  EXPECT_EQ(CellAt(0, 5), before[2 * 20 + 5]);
  EXPECT_EQ(CellAt(2, 5), before[4 * 20 + 5]);
  EXPECT_EQ(CellAt(3, 5), kBlankCell);
  EXPECT_EQ(CellAt(4, 5), kBlankCell);
  EXPECT_EQ(CellAt(5, 5), before[5 * 20 + 5]);

  // Zero lines blanks the whole rectangle.
  FillWithPattern();
  ScrollUp(0, 6, 2, 8, 4, 0x70);
  for (int row = 6; row <= 8; ++row)
    for (int column = 2; column <= 4; ++column) EXPECT_EQ(CellAt(row, column), Cell(0x70, ' '));
  EXPECT_EQ(CellAt(6, 1), before[6 * 20 + 1]);
  EXPECT_EQ(CellAt(9, 2), before[9 * 20 + 2]);
}

TEST(SetCursorTest, CountsColumnAndRowFromOne) {
  InitVideoWithSize(25, 80);
  SetCursor(1, 1);
  EXPECT_EQ(videoState.cursorRow, 0);
  EXPECT_EQ(videoState.cursorColumn, 0);
  SetCursor(1, videoState.rows - 3);
  EXPECT_EQ(videoState.cursorRow, 21);
  EXPECT_EQ(videoState.cursorColumn, 0);
  InitVideoWithSize(50, 80);
  SetCursor(1, videoState.rows - 3);
  EXPECT_EQ(videoState.cursorRow, 46);
}

// The message line: each message scrolls the inside of the message window
// (rows 14 to rows - 5, columns 1 to 78) up one row and is written on its
// bottom row from column 2.
// A message shown as a run shows it on the main screen.
void ShowMessage(std::string_view text) { ScreenPresenter().Show(text); }

class MessageLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVideoWithSize(25, 80);
    FillWithPattern();
    before_ = videoState.cells;
  }
  std::vector<std::uint16_t> before_;
};

TEST_F(MessageLineTest, ScrollsTheWindowAndWritesTheBottomRow) {
  ShowMessage("first");
  ShowMessage("second");
  EXPECT_EQ(TextAt(20, 1, 8), " second ");
  EXPECT_EQ(CellAt(20, 2), Cell(7, 's'));
  EXPECT_EQ(TextAt(19, 1, 8), " first  ");
  // Row 14 now holds what row 16 held; outside the rectangle nothing moved.
  for (int column = 1; column <= 78; ++column) EXPECT_EQ(CellAt(14, column), before_[16 * 80 + column]);
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(CellAt(row, 0), before_[row * 80]) << row;
    EXPECT_EQ(CellAt(row, 79), before_[row * 80 + 79]) << row;
  }
  for (int column = 0; column < 80; ++column) {
    EXPECT_EQ(CellAt(13, column), before_[13 * 80 + column]);
    EXPECT_EQ(CellAt(21, column), before_[21 * 80 + column]);
  }
}

TEST_F(MessageLineTest, SeventySevenCharactersFillColumnsTwoToSeventyEight) {
  std::string text(77, 'm');
  ShowMessage(text);
  EXPECT_EQ(TextAt(20, 2, 77), text);
  EXPECT_EQ(CellAt(20, 1), Cell(7, ' '));
  EXPECT_EQ(CellAt(20, 79), before_[20 * 80 + 79]);
  EXPECT_EQ(CellAt(21, 0), before_[21 * 80]);
}

TEST_F(MessageLineTest, ALongerMessageRunsOnIntoTheNextRow) {
  std::string text(77, 'm');
  text += "XYZ";
  ShowMessage(text);
  EXPECT_EQ(CellAt(20, 79), Cell(7, 'X'));
  EXPECT_EQ(CellAt(21, 0), Cell(7, 'Y'));
  EXPECT_EQ(CellAt(21, 1), Cell(7, 'Z'));
  EXPECT_EQ(CellAt(21, 2), before_[21 * 80 + 2]);
  // The next scroll moves only columns 1 to 78: the run-on cells stay.
  ShowMessage("next");
  EXPECT_EQ(CellAt(20, 79), Cell(7, 'X'));
  EXPECT_EQ(CellAt(21, 0), Cell(7, 'Y'));
  EXPECT_EQ(TextAt(19, 2, 77), std::string(77, 'm'));
}

TEST(MessageLineFiftyRowsTest, BottomRowIsRowFortyFive) {
  InitVideoWithSize(50, 80);
  ShowMessage("hello");
  EXPECT_EQ(TextAt(45, 2, 5), "hello");
  ShowMessage("again");
  EXPECT_EQ(TextAt(44, 2, 5), "hello");
  EXPECT_EQ(TextAt(45, 2, 5), "again");
}

}  // namespace
}  // namespace quarvel
