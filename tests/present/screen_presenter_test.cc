// SPDX-License-Identifier: MIT
// The screen presenter: every message scrolls the message window, and the
// This-area fields follow an area's check as a run shows them.
#include "present/screen_presenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "jam/area_check.h"
#include "jam_writer/jam_base_builder.h"
#include "present/run_output.h"
#include "present/run_totals.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "support/screen_cells.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::FillWithPattern;
using testing::TextAt;

std::uint16_t Cell(std::uint8_t attribute, char character) {
  return static_cast<std::uint16_t>((attribute << 8) | static_cast<unsigned char>(character));
}

// The message line: each message scrolls the inside of the message window
// (rows 14 to rows - 5, columns 1 to 78) up one row and is written on its
// bottom row from column 2.
class MessageLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillWithPattern(screen_);
    before_ = screen_.cells();
  }
  // A message shown as a run shows it on the main screen.
  void ShowMessage(std::string_view text) { presenter_.Show(text); }
  std::string TextAt(int row, int column, int count) const { return testing::TextAt(screen_, row, column, count); }
  std::uint16_t CellAt(int row, int column) const { return screen_.CellAt(row, column); }

  Screen screen_{25, 80};
  Display display_;  // never started: nothing is shown
  ScreenPresenter presenter_{screen_, display_};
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

TEST_F(MessageLineTest, WithFiftyRowsTheBottomRowIsRowFortyFive) {
  screen_.Resize(50, 80);
  ShowMessage("hello");
  EXPECT_EQ(TextAt(45, 2, 5), "hello");
  ShowMessage("again");
  EXPECT_EQ(TextAt(44, 2, 5), "hello");
  EXPECT_EQ(TextAt(45, 2, 5), "again");
}

// An area's check reported to the screen presenter as a run reports it: the
// This-area fields show the area, and an area that cannot be opened keeps
// what it should of the one before.
class ScreenPresenterRunTest : public ::testing::Test {
 protected:
  void SetUp() override { output_.Add(&presenter_, /*followsProgress=*/true); }

  void CheckArea(const std::string& base) {
    AreaResult result = quarvel::CheckArea(base, CheckOptions{}, output_);
    ASSERT_TRUE(result.status.ok()) << result.status.message();
    AddAreaCounts(totals_, result.counts);
    output_.AreaFinished(AreaEntry{base, base}, result, totals_);
  }
  std::string RowText(int row, int column, int length) const { return TextAt(screen_, row, column, length); }

  testing::TempDir dir_;
  Screen screen_{25, 80};
  Display display_;
  ScreenPresenter presenter_{screen_, display_};
  RunOutput output_;
  RunTotals totals_;
};

TEST_F(ScreenPresenterRunTest, FieldsShowTheAreaAndKeepThePreviousOnesWhereTheyShould) {
  testing::JamBaseBuilder builder;
  builder.AddMessage(1).AddMessage(2, true).AddMessage(2).ActiveMsgs(5);
  std::string base = dir_.File("area");
  ASSERT_TRUE(builder.WriteTo(base));
  CheckArea(base);
  std::string lastOffset = std::to_string(builder.HeaderOffsets().back());
  EXPECT_EQ(RowText(9, 20, 8), "3       ");
  EXPECT_EQ(RowText(10, 20, 8), "2       ");
  EXPECT_EQ(RowText(11, 20, 8), "1       ");
  EXPECT_EQ(RowText(9, 56, 8), "1       ");
  EXPECT_EQ(RowText(11, 56, static_cast<int>(lastOffset.size()) + 6), lastOffset + "      ");

  // An area that cannot be opened blanks only active and deleted; errors is
  // rewritten at the end; scanned and offset keep the previous area's values.
  CheckArea(dir_.File("missing"));
  EXPECT_EQ(RowText(9, 20, 8), "3       ");
  EXPECT_EQ(RowText(10, 20, 8), "        ");
  EXPECT_EQ(RowText(11, 20, 8), "        ");
  EXPECT_EQ(RowText(9, 56, 8), "0       ");
  EXPECT_EQ(RowText(11, 56, static_cast<int>(lastOffset.size())), lastOffset);
}

}  // namespace
}  // namespace quarvel
