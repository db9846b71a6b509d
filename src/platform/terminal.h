// SPDX-License-Identifier: MIT
// The terminal on standard output: whether there is one and whether it can
// show the full screen, its size, raw writes to it, drawing a frame of cells
// on a console that takes cells, and leaving it usable when the process is
// interrupted.
//
// A full-screen frame reaches the terminal in one of two ways, and the
// terminal decides which: a terminal driven by a stream of bytes (POSIX
// terminals, ANSI sequences written with WriteAllToFd), or a console that
// holds a buffer of character cells and is written cell by cell
// (TerminalTakesCells, WriteConsoleCells: the Windows console).
#ifndef QUARVEL_PLATFORM_TERMINAL_H_
#define QUARVEL_PLATFORM_TERMINAL_H_

#include <cstdint>
#include <string_view>

namespace quarvel::platform {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// True when `fd` (kStandardOutput or kStandardError on Windows) is a
// terminal or console rather than a file, pipe or device.
bool IsTerminal(int fd);

// True when the terminal on `fd` can show the full screen, that is, place
// the cursor anywhere and colour each cell: on POSIX a terminal whose TERM
// is set and not "dumb"; on Windows a console.
bool IsScreenTerminal(int fd);

// Rows and columns of the terminal on `fd` (of a console: its window).
// Returns false when `fd` is no terminal or reports no size.
bool TerminalSize(int fd, int* rows, int* columns);

// Writes all of `bytes` to `fd`, exactly as given, retrying short writes.
// Returns false when a write fails.
bool WriteAllToFd(int fd, std::string_view bytes);

// Remembers what leaves the terminal as it was, for RestoreTerminal: for a
// terminal that takes bytes `reset`, written to standard output; for a
// console the text attributes and cursor it has now. `reset` must outlive
// the process. Called when the full screen starts.
void RestoreTerminalOnInterrupt(const char* reset);

// After an interruption (platform/interrupt.h), once the last frame is out:
// writes what RestoreTerminalOnInterrupt remembered. Nothing when it was not
// called.
void RestoreTerminal();

// One cell for a console that takes cells: the glyph as a UTF-16 code unit
// and the PC attribute (background in the high nibble, foreground in the
// low one), which a console uses as it is.
struct ConsoleCell {
  char16_t glyph = u' ';
  std::uint8_t attribute = 0x07;
};

// True when standard output is a console that takes frames as cells through
// WriteConsoleCells rather than as bytes. Never on POSIX.
bool TerminalTakesCells();

// Draws rows `firstRow` to `lastRow` (inclusive, counted from 0) of a frame
// `columns` cells wide at the same rows of the console window, from its
// left edge, and then places the cursor at (`cursorRow`, `cursorColumn`).
// `cells` holds just those rows: row r starts at
// cells[(r - firstRow) * columns]. With `lastRow` < `firstRow` only the
// cursor moves. With `color` false every cell is drawn in the console's own
// attributes as they were found at the first frame. Cells beyond the window
// are cut off. Returns false when the console refuses.
bool WriteConsoleCells(const ConsoleCell* cells, int columns, int firstRow, int lastRow, int cursorRow,
                       int cursorColumn, bool color);

}  // namespace quarvel::platform

#endif  // QUARVEL_PLATFORM_TERMINAL_H_
