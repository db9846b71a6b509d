/*
 * Draws text, single cells and scrolled rectangles into the one global videoState, and moves its
 * cursor there; nothing here sends output to the terminal. InitVideo or InitVideoWithSize has to
 * size that state first, since until then it has no cells and the writes have no effect. Positions
 * are row first and counted from 0, except in SetCursor, which takes the column first and counts
 * from 1.
 */
#include "screen/text_screen.h"

#include <algorithm>

#include "screen/video_state.h"

namespace quarvel {

namespace {

inline std::uint16_t MakeCell(std::uint8_t attribute, unsigned char character) {
  return static_cast<std::uint16_t>((attribute << 8) | character);
}

}  // namespace

void PutText(int row, int column, std::uint8_t attribute, std::string_view text) {
  VideoState& v = videoState;
  // A column past the right edge is accepted and simply counts on into later rows.
  if (row < 0 || column < 0 || row >= v.rows) return;
  // A text runs on from the end of one row into the next, as the cells are
  // consecutive; it stops at the last cell of the screen.
  long long position = static_cast<long long>(row) * v.columns + column;
  for (char c : text) {
    if (c == '\0' || position >= v.cellCount) break;
    v.cells[static_cast<std::size_t>(position++)] = MakeCell(attribute, static_cast<unsigned char>(c));
  }
}

void ClearScreen() { std::fill(videoState.cells.begin(), videoState.cells.end(), kBlankCell); }

void ScrollUp(int lines, int top, int left, int bottom, int right, std::uint8_t attribute) {
  VideoState& v = videoState;
  // Clipping comes before the height is taken, so lines is limited by the visible part: rows
  // 20..30 on a 25-row screen have height 5.
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, v.rows - 1);
  right = std::min(right, v.columns - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;  // 0 lines blanks the rectangle
  std::size_t width = static_cast<std::size_t>(right - left + 1);
  // Rows are copied from the top down so that no source row is overwritten before it has been
  // read.
  for (int row = top; row + lines <= bottom; ++row) {
    auto from = v.cells.begin() + static_cast<long>(row + lines) * v.columns + left;
    std::copy(from, from + static_cast<long>(width), v.cells.begin() + static_cast<long>(row) * v.columns + left);
  }
  std::uint16_t blank = MakeCell(attribute, ' ');
  for (int row = bottom - lines + 1; row <= bottom; ++row) {
    auto start = v.cells.begin() + static_cast<long>(row) * v.columns + left;
    std::fill(start, start + static_cast<long>(width), blank);
  }
}

void SetCursor(int column, int row) {
  // Column 1, row 1 is stored as 0, 0. Values outside the screen go to the nearest edge, and the
  // inner max keeps the bounds valid while there are no rows.
  videoState.cursorRow = std::clamp(row - 1, 0, std::max(videoState.rows - 1, 0));
  videoState.cursorColumn = std::clamp(column - 1, 0, std::max(videoState.columns - 1, 0));
}

void PutCell(int row, int column, std::uint16_t cell) {
  VideoState& v = videoState;
  // The column needs its own check: one past the edge would still give an index, but of a cell in
  // the next row.
  if (row < 0 || column < 0 || row >= v.rows || column >= v.columns) return;
  v.cells[static_cast<std::size_t>(row) * v.columns + column] = cell;
}

std::uint16_t CellAt(int row, int column) {
  const VideoState& v = videoState;
  if (row < 0 || column < 0 || row >= v.rows || column >= v.columns) return kBlankCell;
  return v.cells[static_cast<std::size_t>(row) * v.columns + column];
}

}  // namespace quarvel
