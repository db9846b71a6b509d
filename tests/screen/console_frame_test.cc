// SPDX-License-Identifier: MIT
// What a console that takes cells is given: the band of changed rows, each
// cell's glyph in UTF-16 with its attribute as it is.
#include "screen/console_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "util/cp437.h"

namespace quarvel {
namespace {

using Cells = std::vector<std::uint16_t>;

// The attribute goes in the high byte and the character in the low one, so Cell(0x1E, 'Z') is
// 0x1E5A.
std::uint16_t Cell(std::uint8_t attribute, std::uint8_t character) {
  return static_cast<std::uint16_t>((attribute << 8) | character);
}

// The input holds pointers, not copies, so both vectors must outlive the call. A null previous
// stands for a first frame, with nothing to compare against.
ConsoleFrame Build(const Cells& cells, const Cells* previous, int rows, int columns) {
  FrameInput input;
  input.cells = &cells;
  input.previous = previous;
  input.rows = rows;
  input.columns = columns;
  return BuildConsoleFrame(input);
}

// UTF-16 agrees with the UTF-8 table for every code.
TEST(Cp437Test, Utf16IsTheSameGlyphAsUtf8) {
  for (int code = 0; code < 256; ++code) {
    char16_t unit = Cp437ToUtf16(static_cast<std::uint8_t>(code));
    std::string utf8;
    // Encodes the unit by hand in one, two or three bytes. Code 0xC4 gives U+2500, which takes the
    // last branch and becomes E2 94 80. A single unit is never a surrogate pair, so four bytes are
    // not needed.
    if (unit < 0x80) {
      utf8.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
      utf8.push_back(static_cast<char>(0xC0 | (unit >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
      utf8.push_back(static_cast<char>(0xE0 | (unit >> 12)));
      utf8.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
    EXPECT_EQ(utf8, Cp437ToUtf8(static_cast<std::uint8_t>(code))) << code;
  }
  // Fixed glyphs catch an error that both tables share, which the loop above would let pass.
  EXPECT_EQ(Cp437ToUtf16(0xC4), u'\u2500');
  EXPECT_EQ(Cp437ToUtf16(0xDB), u'\u2588');
  EXPECT_EQ(Cp437ToUtf16(0x00), u' ');
}

TEST(ConsoleFrameTest, FirstFrameIsEveryRowWithGlyphsAndAttributes) {
  // The 0x8E attribute has its top bit set and must come through unchanged, while character 0
  // turns into a space.
  Cells cells = {Cell(0x03, 0xDA), Cell(0x70, 'A'), Cell(0x8E, 0xDB), Cell(0x07, 0x00)};
  ConsoleFrame frame = Build(cells, nullptr, 2, 2);
  EXPECT_EQ(frame.firstRow, 0);
  EXPECT_EQ(frame.lastRow, 1);
  ASSERT_EQ(frame.cells.size(), 4u);
  const char16_t glyphs[] = {u'\u250C', u'A', u'\u2588', u' '};
  const std::uint8_t attributes[] = {0x03, 0x70, 0x8E, 0x07};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(frame.cells[i].glyph, glyphs[i]) << i;
    EXPECT_EQ(frame.cells[i].attribute, attributes[i]) << i;
  }
}

TEST(ConsoleFrameTest, LaterFramesCarryTheBandOfChangedRows) {
  Cells before(5 * 3, Cell(7, ' '));
  struct Case {
    std::vector<int> changed;  // cells that change
    int firstRow, lastRow;
  };
  const Case cases[] = {
      {{}, 0, -1},           // nothing changed: no band
      {{4}, 1, 1},           // one cell in row 1
      {{1, 13}, 0, 4},       // rows 0 and 4: the band spans them
      {{6, 7, 8}, 2, 2},
  };
  for (const Case& c : cases) {
    // Labels a failure with both rows in one number: the band 0 to 4 reads 4, 1 to 1 reads 11, and
    // no band reads -1.
    SCOPED_TRACE(c.firstRow * 10 + c.lastRow);
    Cells after = before;
    for (int i : c.changed) after[static_cast<std::size_t>(i)] = Cell(0x1E, 'Z');
    ConsoleFrame frame = Build(after, &before, 5, 3);
    EXPECT_EQ(frame.firstRow, c.firstRow);
    EXPECT_EQ(frame.lastRow, c.lastRow);
    // The empty band 0 to -1 counts as zero rows, while 0 to 4 counts five and so 15 cells,
    // unchanged rows between included.
    std::size_t rows = c.lastRow >= c.firstRow ? static_cast<std::size_t>(c.lastRow - c.firstRow + 1) : 0;
    ASSERT_EQ(frame.cells.size(), rows * 3);
    for (int i : c.changed) {
      // The frame's cells start at the band's first row, so a screen index has to be shifted. Cell
      // 4 with firstRow 1 is found at index 1. The size assertion above ends the test before a
      // short frame could be indexed out of range.
      const platform::ConsoleCell& cell = frame.cells[static_cast<std::size_t>(i - c.firstRow * 3)];
      EXPECT_EQ(cell.glyph, u'Z');
      EXPECT_EQ(cell.attribute, 0x1E);
    }
  }
}

TEST(ConsoleFrameTest, APreviousFrameOfAnotherSizeIsRedrawnWhole) {
  // Four old cells cannot be matched with six new ones by index, so the old frame must count as
  // absent.
  Cells small(4, Cell(7, ' '));
  Cells cells(6, Cell(7, 'k'));
  ConsoleFrame frame = Build(cells, &small, 2, 3);
  EXPECT_EQ(frame.firstRow, 0);
  EXPECT_EQ(frame.lastRow, 1);
  EXPECT_EQ(frame.cells.size(), 6u);
}

}  // namespace
}  // namespace quarvel
