// SPDX-License-Identifier: MIT
// The main screen compared cell by cell, character and attribute, with a
// picture of it: right after DrawMainScreen, after value fields have been
// written over one another, with 50 rows, and on a wider screen.
#include "present/main_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "present/run_totals.h"
#include "util/cp437.h"
#include "screen/screen.h"

namespace quarvel {
namespace {

// The 80 x 25 screen right after DrawMainScreen, glyph by glyph.
const char* const kMainScreen[25] = {
    "┌────────────────────────────────────────────────────┐█████████████████████████ ",
    "│ QUARVEL 1.00                                       │ Made in Vestrimaldoriak  ",
    "└────────────────────────────────────────────────────┘█████████████████████████ ",
    "┌ Totals: ─────────────────────────────────────────────────────────────────────┐",
    "│ Headers scanned :                    Errors found   :                        │",
    "│ Headers active  :                    Areas scanned  :                        │",
    "│ Headers deleted :                    Areas corrupt  :                        │",
    "└──────────────────────────────────────────────────────────────────────────────┘",
    "┌ This area: ──────────────────────────────────────────────────────────────────┐",
    "│ Headers scanned :                    Errors found   :                        │",
    "│ Headers active  :                    Area tag       :                        │",
    "│ Headers deleted :                    Current offset :                        │",
    "└──────────────────────────────────────────────────────────────────────────────┘",
    "┌ Messages: ───────────────────────────────────────────────────────────────────┐",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "└──────────────────────────────────────────────────────────────────────────────┘",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
};

// Its attributes, one letter a cell; see AttributeOf.
const char* const kMainScreenAttributes[25] = {
    "33333333333333333333333333333333333333333333333333333344444444444444444444444447",
    "377777777777777777777777777777777777777777777777777773GGGGGGGGGGGGGGGGGGGGGGGGG7",
    "33333333333333333333333333333333333333333333333333333311111111111111111111111117",
    "33333333333333333333333333333333333333333333333333333333333333333333333333333333",
    "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773",
    "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773",
    "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773",
    "33333333333333333333333333333333333333333333333333333333333333333333333333333333",
    "33333333333333333333333333333333333333333333333333333333333333333333333333333333",
    "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773",
    "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773",
    "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773",
    "33333333333333333333333333333333333333333333333333333333333333333333333333333333",
    "33333333333333333333333333333333333333333333333333333333333333333333333333333333",
    "37777777777777777777777777777777777777777777777777777777777777777777777777777773",
    "37777777777777777777777777777777777777777777777777777777777777777777777777777773",
    "37777777777777777777777777777777777777777777777777777777777777777777777777777773",
    "37777777777777777777777777777777777777777777777777777777777777777777777777777773",
    "37777777777777777777777777777777777777777777777777777777777777777777777777777773",
    "37777777777777777777777777777777777777777777777777777777777777777777777777777773",
    "37777777777777777777777777777777777777777777777777777777777777777777777777777773",
    "33333333333333333333333333333333333333333333333333333333333333333333333333333333",
    "77777777777777777777777777777777777777777777777777777777777777777777777777777777",
    "77777777777777777777777777777777777777777777777777777777777777777777777777777777",
    "77777777777777777777777777777777777777777777777777777777777777777777777777777777",
};

// Attribute letters: 1 blue, 3 cyan, 4 red, 7 light grey, E yellow (all on
// black), G black on light grey.
std::uint8_t AttributeOf(char letter) {
  // The high four bits of an attribute byte are the background and the low four the foreground, so
  // 'G' at 0x70 has background 7 and foreground 0. The other five letters leave the background at
  // 0.
  switch (letter) {
    case '1': return 0x01;
    case '3': return 0x03;
    case '4': return 0x04;
    case '7': return 0x07;
    case 'E': return 0x0E;
    case 'G': return 0x70;
  }
  // A letter outside the six fails the test but does not stop it. The cell is then compared as
  // black on black, so the comparison usually reports it as well.
  ADD_FAILURE() << "no attribute letter " << letter;
  return 0;
}

// The code page 437 codes of a line of UTF-8 glyphs. A blank is 20h.
std::vector<std::uint8_t> Codes(const std::string& glyphs) {
  // The table is turned round once, on the first call, and kept for all later ones: key the UTF-8
  // bytes of a glyph, value its code.
  static const std::map<std::string, std::uint8_t> reverse = [] {
    std::map<std::string, std::uint8_t> table;
    // Each assignment overwrites an earlier one with the same glyph, which is why the loop counts
    // down. Codes 00h and FFh are left out, so neither can come from the table.
    for (int code = 0xFE; code >= 0x01; --code)  // so that the lowest code wins
      table[std::string(Cp437ToUtf8(static_cast<std::uint8_t>(code)))] = static_cast<std::uint8_t>(code);
    return table;
  }();
  std::vector<std::uint8_t> codes;
  for (std::size_t i = 0; i < glyphs.size();) {
    unsigned char lead = static_cast<unsigned char>(glyphs[i]);
    // The lead byte alone tells how many bytes the glyph takes, so the text has to be well-formed
    // UTF-8. The border "│" is E2 94 82: the lead E2h lies between E0h and F0h, which gives three
    // bytes for one screen cell.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    auto found = reverse.find(glyphs.substr(i, length));
    EXPECT_NE(found, reverse.end()) << glyphs.substr(i, length);
    // An unknown glyph still adds a code, 0, so that the codes after it keep their columns and the
    // count of 80 in ExpectRow still holds.
    codes.push_back(found == reverse.end() ? 0 : found->second);
    i += length;
  }
  return codes;
}

// Compares screen row `screenRow`, columns 0 to 79, with a picture line and
// its attribute line.
void ExpectRow(const Screen& screen, int screenRow, const std::string& glyphs, const std::string& attributes) {
  std::vector<std::uint8_t> codes = Codes(glyphs);
  // Cells are counted after decoding, because a picture line with box characters has far more than
  // 80 bytes. Both length checks guard the indexing below. A failed ASSERT leaves only this
  // function, so a caller that loops over rows goes on with the next one.
  ASSERT_EQ(codes.size(), 80u) << "picture line " << screenRow;
  ASSERT_EQ(attributes.size(), 80u) << "attribute line " << screenRow;
  for (int column = 0; column < 80; ++column) {
    // A cell holds the attribute in its high byte and the character code in its low byte: a yellow
    // 'H' is 0x0E48, a light grey blank 0x0720.
    std::uint16_t expected = static_cast<std::uint16_t>((AttributeOf(attributes[column]) << 8) | codes[column]);
    std::uint16_t actual = screen.CellAt(screenRow, column);
    // The characters are printed as glyphs and the actual attribute in decimal. A cell that was
    // never drawn over a marked screen therefore reads got 'X' attribute 79, which is 4Fh.
    EXPECT_EQ(actual, expected) << "row " << screenRow << " column " << column << ": expected '"
                                << Cp437ToUtf8(codes[column]) << "' got '" << Cp437ToUtf8(actual & 0xFF)
                                << "' attribute " << (actual >> 8);
  }
}

// A screen full of marks, so that any cell the layout fails to draw shows.
Screen MarkedScreen(int rows, int columns) {
  // The mark's attribute 4Fh is none of those AttributeOf can return, so a cell left undrawn
  // cannot match any picture, not even where a blank is expected.
  Screen screen(rows, columns);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) screen.PutCell(row, column, 0x4F58);  // 'X', white on red
  return screen;
}

TEST(MainScreenTest, EightyByTwentyFiveMatchesThePicture) {
  Screen screen = MarkedScreen(25, 80);
  DrawMainScreen(screen);
  // The rows below the message window and the last column of the top three rows are compared too,
  // so DrawMainScreen has to blank the cells that carry no text or border.
  for (int row = 0; row < 25; ++row) ExpectRow(screen, row, kMainScreen[row], kMainScreenAttributes[row]);
  // The cursor is left at the start of the message window's bottom border, the fourth row from the
  // bottom of the screen.
  EXPECT_EQ(screen.cursorRow(), 21);
  EXPECT_EQ(screen.cursorColumn(), 0);
}

TEST(MainScreenTest, ValueFieldsAreWrittenOverEachOther) {
  Screen screen = MarkedScreen(25, 80);
  DrawMainScreen(screen);
  RunTotals totals;
  totals.headersScanned = 123456;
  totals.headersActive = 99999;
  totals.headersDeleted = 4294967295u;  // the widest value: ten digits
  totals.errorsFound = 12;
  totals.areasScanned = 300;
  totals.areasCorrupt = 0;
  WriteTotals(screen, totals);
  // Values start at column 20 on the left and column 56 on the right, each just after the blank
  // that follows the colon. They are light grey, while the labels and that blank stay yellow.
  ExpectRow(screen, 4, "│ Headers scanned : 123456             Errors found   : 12                     │",
            "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773");
  ExpectRow(screen, 6, "│ Headers deleted : 4294967295         Areas corrupt  : 0                      │",
            "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773");

  // Shorter values: the five trailing blanks erase up to five digits of a
  // longer value, and nothing beyond them.
  totals.headersScanned = 7;
  // Two digits and five blanks cover seven cells, so of 4294967295 the last three digits, 295,
  // stay on the screen, as the picture of row 6 below has it. The 7 over 123456 covers six cells
  // and leaves nothing behind.
  totals.headersDeleted = 42;
  totals.errorsFound = 3;
  WriteTotals(screen, totals);
  ExpectRow(screen, 4, "│ Headers scanned : 7                  Errors found   : 3                      │",
            "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773");
  // These two totals were not changed between the writes, so writing them again has to give the
  // same row.
  ExpectRow(screen, 5, "│ Headers active  : 99999              Areas scanned  : 300                    │",
            "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773");
  ExpectRow(screen, 6, "│ Headers deleted : 42     295         Areas corrupt  : 0                      │",
            "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773");

  // The tag field is exactly 23 characters: a long tag is cut, a short one
  // padded, and the border at column 79 is never reached.
  WriteAreaTag(screen, "FIDONET.A.VERY.LONG.AREA.TAG.INDEED");
  // The tag has 35 characters; the 23 that are kept fill columns 56 to 78, right up to the border.
  ExpectRow(screen, 10, "│ Headers active  :                    Area tag       : FIDONET.A.VERY.LONG.ARE│",
            "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773");
  // Seven characters and 16 blanks fill the whole field, so unlike the numbers a short tag leaves
  // nothing of a longer one.
  WriteAreaTag(screen, "NETMAIL");
  ExpectRow(screen, 10, "│ Headers active  :                    Area tag       : NETMAIL                │",
            "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773");

  // WriteField is handed the text with its trailing blanks already in it, where WriteTotals and
  // WriteAreaTag take bare values and see to the blanks themselves.
  WriteField(screen, kAreaHeadersScanned, "15000      ");
  WriteField(screen, kAreaCurrentOffset, "1048576      ");
  ExpectRow(screen, 9, "│ Headers scanned : 15000              Errors found   :                        │",
            "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773");
  ExpectRow(screen, 11, "│ Headers deleted :                    Current offset : 1048576                │",
            "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773");
  // Nothing else moved.
  for (int row : {0, 1, 2, 3, 7, 8, 12, 13, 14, 20, 21, 22, 24})
    ExpectRow(screen, row, kMainScreen[row], kMainScreenAttributes[row]);
}

// A run that fixes areas shows their count on the Totals window's bottom
// border, its colon and value in line with the right column's; nothing else
// on the screen differs from any other run's.
TEST(MainScreenTest, FixRunShowsTheAreasFixedOnTheTotalsBottomBorder) {
  Screen screen = MarkedScreen(25, 80);
  DrawMainScreen(screen);
  // The caption goes over a border that is already drawn, so it has to come after DrawMainScreen,
  // which draws that row as a plain line.
  DrawAreasFixedCaption(screen);
  const char* const kBorderAttributes = "33333333333333333333333333333333333333333333333333333333333333333333333333333333";
  // Before any totals are written the caption stands without a value, and it has the cyan of the
  // border, not the yellow of the other labels.
  ExpectRow(screen, 7, "└───────────────────────────────────────── Areas fixed: ───────────────────────┘", kBorderAttributes);
  for (int row = 0; row < 25; ++row) {
    if (row != 7) ExpectRow(screen, row, kMainScreen[row], kMainScreenAttributes[row]);
  }

  RunTotals totals;
  totals.errorsFound = 2;
  totals.areasScanned = 1;
  totals.areasCorrupt = 1;
  // Zero is set on purpose. In the test above areasFixed is never set and WriteTotals leaves row 7
  // a plain border; here even a zero gets its digit.
  totals.areasFixed = 0;
  WriteTotals(screen, totals);
  ExpectRow(screen, 6, "│ Headers deleted : 0                  Areas corrupt  : 1                      │",
            "37EEEEEEEEEEEEEEEEEE7777777777777777777EEEEEEEEEEEEEEEEE777777777777777777777773");
  // The value starts at column 56 and is followed by one blank, not five, so that little of the
  // border is lost: a single digit turns two cells light grey.
  ExpectRow(screen, 7, "└───────────────────────────────────────── Areas fixed: 0 ─────────────────────┘",
            "33333333333333333333333333333333333333333333333333333333773333333333333333333333");

  // The count only grows; each wider value covers the border a cell further.
  totals.areasFixed = 12;
  WriteTotals(screen, totals);
  ExpectRow(screen, 7, "└───────────────────────────────────────── Areas fixed: 12 ────────────────────┘",
            "33333333333333333333333333333333333333333333333333333333777333333333333333333333");
  totals.areasFixed = 4294967295u;  // the widest value: ten digits
  WriteTotals(screen, totals);
  // Ten digits and the blank take columns 56 to 66, which still leaves twelve cells of line before
  // the corner.
  ExpectRow(screen, 7, "└───────────────────────────────────────── Areas fixed: 4294967295 ────────────┘",
            "33333333333333333333333333333333333333333333333333333333777777777773333333333333");
  for (int row : {0, 1, 2, 3, 8, 12, 13, 21, 22, 24}) ExpectRow(screen, row, kMainScreen[row], kMainScreenAttributes[row]);
}

TEST(MainScreenTest, FiftyRowsGrowTheMessageWindow) {
  Screen screen = MarkedScreen(50, 80);
  DrawMainScreen(screen);
  for (int row = 0; row <= 13; ++row) ExpectRow(screen, row, kMainScreen[row], kMainScreenAttributes[row]);
  // All 25 additional rows go to the inside of the message window, which grows from 7 rows to 32.
  // Its rows look alike, so picture row 14 serves for each of them.
  for (int row = 14; row <= 45; ++row) ExpectRow(screen, row, kMainScreen[14], kMainScreenAttributes[14]);
  // The bottom border stays four rows from the end, at 50 - 4 = 46, with three blank rows below
  // it.
  ExpectRow(screen, 46, kMainScreen[21], kMainScreenAttributes[21]);
  for (int row = 47; row <= 49; ++row) ExpectRow(screen, row, kMainScreen[22], kMainScreenAttributes[22]);
  EXPECT_EQ(screen.cursorRow(), 46);
  EXPECT_EQ(screen.cursorColumn(), 0);
}

TEST(MainScreenTest, AWiderScreenKeepsTheLayoutInTheFirstEightyColumns) {
  Screen screen = MarkedScreen(30, 100);
  DrawMainScreen(screen);
  for (int row = 0; row <= 13; ++row) ExpectRow(screen, row, kMainScreen[row], kMainScreenAttributes[row]);
  ExpectRow(screen, 26, kMainScreen[21], kMainScreenAttributes[21]);
  // ExpectRow looks at columns 0 to 79 only, so the 20 columns to the right are checked here. They
  // must be blank and no longer marked, which means that drawing clears the full width. ASSERT
  // ends the test at the first wrong cell instead of reporting up to 600 of them.
  for (int row = 0; row < 30; ++row)
    for (int column = 80; column < 100; ++column) ASSERT_EQ(screen.CellAt(row, column), kBlankCell) << row << "," << column;
  // The cursor follows the border here too: 30 - 4 = 26.
  EXPECT_EQ(screen.cursorRow(), 26);
}

}  // namespace
}  // namespace quarvel
