// SPDX-License-Identifier: MIT
// The presenter's pure step. The terminal is driven with a handful of
// sequences every ANSI terminal knows: cursor position (CSI r;c H), select
// graphic rendition (CSI ... m), erase display (CSI 2 J) and cursor
// visibility (CSI ?25 l/h). The normal screen is used, never the alternate
// one, so the last frame stays visible after the program has ended.
#include "screen/frame_render.h"

#include <cstddef>

#include "util/cp437.h"

namespace quarvel {

namespace {

// The PC orders its eight colours blue-green-red by bit (1 blue, 2 green,
// 4 red); ANSI orders them red-green-blue. Index: PC colour 0-7.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendInt(std::string& out, int value) {
  char digits[12];
  int count = 0;
  unsigned magnitude = value < 0 ? 0u : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) out.push_back(digits[--count]);
}

// CSI row;column H, both counted from 1.
void AppendMoveTo(std::string& out, int row, int column) {
  out.append("\x1b[");
  AppendInt(out, row + 1);
  out.push_back(';');
  AppendInt(out, column + 1);
  out.push_back('H');
}

// Foreground 0-7 as 30-37, 8-15 (bright) as 90-97; background 0-7 as 40-47,
// 8-15 (the blink bit taken as bright background) as 100-107.
void AppendAttribute(std::string& out, std::uint8_t attribute) {
  int foreground = attribute & 0x0F;
  int background = attribute >> 4;
  out.append("\x1b[");
  AppendInt(out, (foreground < 8 ? 30 : 90) + kPcToAnsi[foreground & 7]);
  out.push_back(';');
  AppendInt(out, (background < 8 ? 40 : 100) + kPcToAnsi[background & 7]);
  out.push_back('m');
}

}  // namespace

std::string RenderFrame(const FrameInput& input) {
  const int rows = input.rows > 0 ? input.rows : 0;
  const int columns = input.columns > 0 ? input.columns : 0;
  const std::size_t cellCount = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  const bool haveCells = input.cells != nullptr && input.cells->size() >= cellCount;
  // A previous frame of another size cannot be compared cell by cell: redraw.
  const bool fullFrame = input.previous == nullptr || input.previous->size() != cellCount;

  std::string out;
  // A full frame is about four bytes a cell plus a few colour changes; a
  // later frame is usually a few counters.
  out.reserve(fullFrame ? cellCount * 4 + 256 : 512);
  out.append("\x1b[?25l");
  if (fullFrame) out.append("\x1b[0m\x1b[2J\x1b[H");

  if (haveCells) {
    const std::uint16_t* cells = input.cells->data();
    const std::uint16_t* previous = fullFrame ? nullptr : input.previous->data();
    int attribute = -1;  // what the terminal uses now; -1: not known
    int nextRow = -1;    // where the terminal's cursor stands after the last glyph
    int nextColumn = -1;
    for (int row = 0; row < rows; ++row) {
      const std::size_t rowStart = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns);
      for (int column = 0; column < columns; ++column) {
        const std::size_t index = rowStart + static_cast<std::size_t>(column);
        const std::uint16_t cell = cells[index];
        if (previous != nullptr && previous[index] == cell) continue;
        // After the last column the terminal waits to wrap; a glyph written
        // there would land on the next row only on some terminals, so a new
        // row always starts with an explicit position.
        if (row != nextRow || column != nextColumn) AppendMoveTo(out, row, column);
        if (input.color) {
          const int cellAttribute = cell >> 8;
          if (cellAttribute != attribute) {
            AppendAttribute(out, static_cast<std::uint8_t>(cellAttribute));
            attribute = cellAttribute;
          }
        }
        out.append(Cp437ToUtf8(static_cast<std::uint8_t>(cell & 0xFF)));
        nextRow = row;
        nextColumn = column + 1;
      }
    }
  }

  // Writing the bottom-right cell leaves the terminal waiting to wrap without
  // scrolling; the position below cancels that, and no line feed is sent.
  out.append("\x1b[0m");
  int cursorRow = input.cursorRow < 0 ? 0 : input.cursorRow;
  int cursorColumn = input.cursorColumn < 0 ? 0 : input.cursorColumn;
  if (rows > 0 && cursorRow >= rows) cursorRow = rows - 1;
  if (columns > 0 && cursorColumn >= columns) cursorColumn = columns - 1;
  AppendMoveTo(out, cursorRow, cursorColumn);
  out.append("\x1b[?25h");
  return out;
}

}  // namespace quarvel
