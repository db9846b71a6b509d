// A window: a rectangle of the screen with a box outline, an inside that may
// be filled, and (unless noSave is set) a copy of the cells it covers, so
// that closing it puts them back. Windows know nothing of each other; a later
// one simply overwrites the cells of earlier ones.
//
// The rectangle includes its border: rows top..bottom, columns left..right,
// inclusive. Every store is clipped to the screen cell by cell, so nothing is
// ever written outside the cell array whatever the numbers.
#ifndef QUARVEL_SCREEN_WINDOW_H_
#define QUARVEL_SCREEN_WINDOW_H_

#include <cstdint>
#include <string_view>

namespace quarvel {

constexpr std::uint8_t kNoFill = 0xFF;  // fillChar that leaves the inside alone

struct Window {
  int top;
  int left;
  int bottom;
  int right;
  int borderAttr;                      // low 8 bits used
  int textAttr;                        // inside fill and WindowText; low 8 bits used
  int boxStyle;                        // 0 to 3
  std::uint16_t* savedCells;           // set by WindowOpen when noSave is 0
  std::uint8_t fillChar;               // kNoFill: no fill
  int noSave;                          // 0: save on open, restore on close
};

// A new descriptor; nothing is drawn. Note noSave comes before fillChar here.
Window* WindowCreate(int top, int left, int bottom, int right, int borderAttr, int textAttr,
                     int boxStyle, int noSave, std::uint8_t fillChar);

// Saves the covered cells (noSave 0), draws the outline and fills the inside
// (unless fillChar is kNoFill).
void WindowOpen(Window* window);

// Puts `text` at (row, column) of the inside (0, 0 is the first cell inside
// the border) in the text attribute; it is not clipped to the window.
void WindowText(Window* window, int row, int column, std::string_view text);

// Puts the saved cells back (noSave 0) and releases the descriptor.
void WindowClose(Window* window);

// The outline of style `style` in `attribute`: top row, then both sides of
// every inner row, then the bottom row. The inside is not touched. A style
// outside 0-3, or a box under 3 rows or 2 columns, draws nothing.
void DrawBox(int top, int left, int bottom, int right, int style, int attribute);

// attribute * 256 + character into rows top..bottom, columns left..right.
// Nothing when bottom < top or right < left.
void FillRect(int top, int left, int bottom, int right, int attribute, std::uint8_t character);

// Copies rows top..bottom, columns left..right into `buffer`, one run of
// right - left + 1 cells per row, runs back to back. Cells off the screen
// are copied as blank cells. Nothing when bottom < top or right < left - 1.
void SaveRect(int left, int top, int right, int bottom, std::uint16_t* buffer);

// The reverse: `height` runs of `width` cells from `buffer` into the rows
// from `top`, each from column `left`; cells off the screen are skipped.
// Nothing when height < 1 or width < 0.
void RestoreRect(int left, int top, int width, int height, const std::uint16_t* buffer);

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_WINDOW_H_
