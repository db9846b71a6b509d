// SPDX-License-Identifier: MIT
// A window: a rectangle of the screen with a box outline, an inside that may
// be filled, and (when it saves what it covers) a copy of the cells under
// it, so that closing it puts them back. Windows know nothing of each other;
// a later one simply overwrites the cells of earlier ones.
//
// The rectangle includes its border. Every store is clipped to the screen
// cell by cell, so nothing is ever written outside the cell array whatever
// the numbers.
#ifndef QUARVEL_SCREEN_WINDOW_H_
#define QUARVEL_SCREEN_WINDOW_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "screen/rect.h"
#include "screen/screen.h"

namespace quarvel {

constexpr std::uint8_t kNoFill = 0xFF;  // fillChar that leaves the inside alone

// How a window looks and whether it keeps what it covers.
struct WindowStyle {
  std::uint8_t borderAttribute = 0x07;
  std::uint8_t textAttribute = 0x07;  // the inside fill and Text
  int boxStyle = 0;                   // 0 to 3, see box_style.h
  std::uint8_t fillChar = kNoFill;    // kNoFill: the inside is left alone
  bool savesCovered = true;           // false: its drawing stays when it closes
};

class Window {
 public:
  // Nothing is drawn until Open.
  Window(Rect frame, WindowStyle style) : frame_(frame), style_(style) {}

  // Saves the covered cells (when the window saves them), draws the outline
  // and fills the inside (unless fillChar is kNoFill).
  void Open(Screen& screen);

  // Puts `text` at (row, column) of the inside (0, 0 is the first cell
  // inside the border) in the text attribute; it is not clipped to the
  // window.
  void Text(Screen& screen, int row, int column, std::string_view text) const;

  // Puts the saved cells back, if it saved any; the window can be opened
  // again.
  void Close(Screen& screen);

  const Rect& frame() const { return frame_; }

 private:
  Rect frame_;
  WindowStyle style_;
  std::vector<std::uint16_t> savedCells_;
};

// The outline of style `style` in `attribute` around `frame`: top row, then
// both sides of every inner row, then the bottom row. The inside is not
// touched. A style outside 0-3, or a box under 3 rows or 2 columns, draws
// nothing.
void DrawBox(Screen& screen, Rect frame, int style, std::uint8_t attribute);

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_WINDOW_H_
