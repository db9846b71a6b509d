// SPDX-License-Identifier: MIT
// The text screen: an array of rows x columns 16-bit cells standing where
// the PC's video buffer stood, and the cursor. A cell is attribute * 256 +
// character, the character a code page 437 glyph and the attribute the PC
// colour byte (background in the high nibble, foreground in the low nibble).
//
// Whoever draws owns a Screen; nothing here reaches the terminal (that is
// the Display's work). Rows and columns are counted from 0, rows first. No
// writer ever stores outside the array: a store off the screen is dropped
// cell by cell.
#ifndef QUARVEL_SCREEN_SCREEN_H_
#define QUARVEL_SCREEN_SCREEN_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "screen/rect.h"

namespace quarvel {

constexpr std::uint16_t kBlankCell = 0x0720;  // a space in light grey on black
constexpr int kDefaultRows = 25;
constexpr int kDefaultColumns = 80;

class Screen {
 public:
  // No cells until Resize.
  Screen() = default;
  Screen(int rows, int columns) { Resize(rows, columns); }

  // Exactly `rows` x `columns` cells (each at least 1, at most 1000), all
  // blank, and the cursor at the top-left cell.
  void Resize(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Row-major: cell (r, c) at r * columns() + c.
  const std::vector<std::uint16_t>& cells() const { return cells_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }

  // The cell at (row, column), or the blank cell off the screen.
  std::uint16_t CellAt(int row, int column) const;

  // Stores one cell at (row, column) when that cell exists.
  void PutCell(int row, int column, std::uint16_t cell);

  // Stores attribute * 256 + byte for each byte of `text` before its first
  // NUL, starting at (row, column) and running on into the following rows;
  // bytes have no meaning of their own (7, 9, 10 and 13 are glyphs). Output
  // that would pass the last cell stops there. The cursor does not move.
  void PutText(int row, int column, std::uint8_t attribute, std::string_view text);

  // Every cell becomes the blank cell. The cursor does not move.
  void Clear();

  // attribute * 256 + character into every cell of `rect` on the screen.
  void Fill(Rect rect, std::uint8_t attribute, std::uint8_t character);

  // Moves the cells of `rect` up by `lines`, filling the freed bottom rows
  // with spaces in `attribute`; 0 lines blanks the whole rectangle. Cells
  // outside it are unchanged; the part of it off the screen is ignored.
  void ScrollUp(Rect rect, int lines, std::uint8_t attribute);

  // The cells of `rect`, row by row, each row's run of rect.width() cells
  // back to back; cells off the screen come as blank cells. Empty for a
  // rectangle with no cells.
  std::vector<std::uint16_t> Save(Rect rect) const;

  // The reverse: `cells` (as Save gives them) back into `rect`; cells off
  // the screen are skipped. Nothing when `cells` holds fewer cells than the
  // rectangle.
  void Restore(Rect rect, const std::vector<std::uint16_t>& cells);

  // Places the cursor at (row, column), kept on the screen.
  void SetCursor(int row, int column);

 private:
  bool OnScreen(int row, int column) const {
    return row >= 0 && column >= 0 && row < rows_ && column < columns_;
  }
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
  }
  // `rect` cut to the screen; empty when none of it is on the screen.
  Rect Clip(Rect rect) const;

  int rows_ = 0;
  int columns_ = 0;
  std::vector<std::uint16_t> cells_;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
};

// Sizes `screen` from the terminal on standard output when there is one,
// else 80 x 25.
void SizeToTerminal(Screen& screen);

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_SCREEN_H_
