// Direct writes into the cell array and the two video services the program
// uses: scrolling a rectangle up and placing the cursor. No writer ever
// stores outside the array: output that would pass its last cell stops there.
#ifndef QUARVEL_SCREEN_TEXT_SCREEN_H_
#define QUARVEL_SCREEN_TEXT_SCREEN_H_

#include <cstdint>
#include <string_view>

namespace quarvel {

// Stores attribute * 256 + byte for each byte of `text` before its first NUL,
// starting at (row, column) and running on into the following rows; bytes
// have no meaning of their own (7, 9, 10 and 13 are glyphs). The cursor does
// not move.
void PutText(int row, int column, std::uint8_t attribute, std::string_view text);

// Every cell becomes the blank cell 0720h. The cursor does not move.
void ClearScreen();

// Moves the rectangle rows top..bottom, columns left..right (inclusive) up by
// `lines`, filling the freed bottom rows with spaces in `attribute`; 0 lines
// blanks the whole rectangle. Cells outside it are unchanged; the part of the
// rectangle outside the screen is ignored.
void ScrollUp(int lines, int top, int left, int bottom, int right, std::uint8_t attribute);

// Places the cursor at `column`, `row`, both counted from 1.
void SetCursor(int column, int row);

// Stores one cell at (row, column) when that cell exists.
void PutCell(int row, int column, std::uint16_t cell);

// The cell at (row, column), or the blank cell outside the screen.
std::uint16_t CellAt(int row, int column);

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_TEXT_SCREEN_H_
