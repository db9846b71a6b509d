// SPDX-License-Identifier: MIT
#include "screen/window.h"

#include "screen/box_style.h"

namespace quarvel {

namespace {

// Draws a window straight into a Screen's cells and can put back what it covered. Open saves
// before it draws, Text writes relative to the inside, and Close restores the copy. A cell holds
// the attribute in its high byte and the character in its low one: 0x07 and 0x41 give 0x0741.
// Overlapping windows that save must close in reverse order of opening, since each copy holds what
// earlier ones drew.
inline std::uint16_t MakeCell(std::uint8_t attribute, std::uint8_t character) {
  return static_cast<std::uint16_t>((attribute << 8) | character);
}

}  // namespace

void Window::Open(Screen& screen) {
  // Taken before DrawBox, or the copy would hold this window's own border.
  if (style_.savesCovered) savedCells_ = screen.Save(frame_);
  DrawBox(screen, frame_, style_.boxStyle, style_.borderAttribute);
  if (style_.fillChar != kNoFill) screen.Fill(frame_.Inside(), style_.textAttribute, style_.fillChar);
}

void Window::Text(Screen& screen, int row, int column, std::string_view text) const {
  // The 1 steps over the border: with top 5, row 0 lands on screen row 6.
  screen.PutText(frame_.top + row + 1, frame_.left + column + 1, style_.textAttribute, text);
}

void Window::Close(Screen& screen) {
  if (!style_.savesCovered) return;
  screen.Restore(frame_, savedCells_);
  // Swapping with an empty temporary frees the memory too, which clear() need not do.
  std::vector<std::uint16_t>().swap(savedCells_);
}

void DrawBox(Screen& screen, Rect frame, int style, std::uint8_t attribute) {
  const BoxStyle* box = FindBoxStyle(style);
  const int top = frame.top;
  const int left = frame.left;
  const int bottom = frame.bottom;
  const int right = frame.right;
  if (box == nullptr || frame.height() < 3 || frame.width() < 2) return;
  screen.PutCell(top, left, MakeCell(attribute, box->topLeft));
  for (int column = left + 1; column < right; ++column) screen.PutCell(top, column, MakeCell(attribute, box->horizontal));
  screen.PutCell(top, right, MakeCell(attribute, box->topRight));
  const std::uint16_t vertical = MakeCell(attribute, box->vertical);
  for (int row = top + 1; row < bottom; ++row) {
    screen.PutCell(row, left, vertical);
    screen.PutCell(row, right, vertical);
  }
  screen.PutCell(bottom, left, MakeCell(attribute, box->bottomLeft));
  for (int column = left + 1; column < right; ++column) {
    screen.PutCell(bottom, column, MakeCell(attribute, box->horizontal));
  }
  screen.PutCell(bottom, right, MakeCell(attribute, box->bottomRight));
}

}  // namespace quarvel
