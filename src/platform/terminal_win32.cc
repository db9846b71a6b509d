// SPDX-License-Identifier: MIT
// The Windows console. A frame is written into the console's buffer of
// cells at the top-left corner of its window with WriteConsoleOutputW, so
// the console shows exactly the cells and attributes of the frame; the
// cursor is placed with SetConsoleCursorPosition. Standard output that is a
// file or a pipe is no console, and the console calls fail on it.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/terminal.h"

namespace quarvel::platform {

namespace {

HANDLE StandardHandle(int fd) {
  switch (fd) {
    case 0: return GetStdHandle(STD_INPUT_HANDLE);
    case kStandardOutput: return GetStdHandle(STD_OUTPUT_HANDLE);
    case kStandardError: return GetStdHandle(STD_ERROR_HANDLE);
  }
  return INVALID_HANDLE_VALUE;
}

// The console on standard output as it was found the first time it was
// asked for: where its window stands and the attributes and cursor to give
// back on an interruption.
struct Console {
  bool present = false;
  HANDLE handle = INVALID_HANDLE_VALUE;
  SHORT windowLeft = 0;
  SHORT windowTop = 0;
  WORD attributes = 0x07;
  bool cursorKnown = false;
  CONSOLE_CURSOR_INFO cursor{};
};

const Console& TheConsole() {
  static const Console console = [] {
    Console found;
    found.handle = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (found.handle == INVALID_HANDLE_VALUE || found.handle == nullptr ||
        !GetConsoleScreenBufferInfo(found.handle, &info)) {
      return found;
    }
    found.present = true;
    found.windowLeft = info.srWindow.Left;
    found.windowTop = info.srWindow.Top;
    found.attributes = info.wAttributes;
    found.cursorKnown = GetConsoleCursorInfo(found.handle, &found.cursor) != 0;
    return found;
  }();
  return console;
}

// What RestoreTerminal writes to a terminal that takes bytes; set once,
// when the full screen starts.
const char* resetBytes = nullptr;

// Cells per WriteConsoleOutputW call: older consoles refuse buffers much
// beyond 64 KiB.
constexpr int kMostCellsPerCall = 8000;

}  // namespace

bool IsTerminal(int fd) {
  HANDLE handle = StandardHandle(fd);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode) != 0;
}

bool IsScreenTerminal(int fd) {
  // A file or a pipe is no character device; a device such as NUL is one,
  // but has no screen buffer.
  CONSOLE_SCREEN_BUFFER_INFO info;
  return IsTerminal(fd) && GetConsoleScreenBufferInfo(StandardHandle(fd), &info) != 0;
}

bool TerminalSize(int fd, int* rows, int* columns) {
  HANDLE handle = StandardHandle(fd);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleScreenBufferInfo(handle, &info)) return false;
  int height = info.srWindow.Bottom - info.srWindow.Top + 1;
  int width = info.srWindow.Right - info.srWindow.Left + 1;
  if (height <= 0 || width <= 0) return false;
  *rows = height;
  *columns = width;
  return true;
}

bool WriteAllToFd(int fd, std::string_view bytes) {
  HANDLE handle = StandardHandle(fd);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!::WriteFile(handle, bytes.data() + done, want, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

void RestoreTerminalOnInterrupt(const char* reset) {
  resetBytes = reset;
  TheConsole();  // taken now, before any frame
}

void RestoreTerminal() {
  if (resetBytes == nullptr) return;
  const Console& console = TheConsole();
  if (console.present) {
    SetConsoleTextAttribute(console.handle, console.attributes);
    if (console.cursorKnown) SetConsoleCursorInfo(console.handle, &console.cursor);
  } else {
    WriteAllToFd(kStandardOutput, resetBytes);
  }
}

bool TerminalTakesCells() { return TheConsole().present; }

bool WriteConsoleCells(const ConsoleCell* cells, int columns, int firstRow, int lastRow, int cursorRow,
                       int cursorColumn, bool color) {
  const Console& console = TheConsole();
  if (!console.present || columns <= 0 || firstRow < 0) return false;
  const int width = std::min(columns, 0x7FFF - console.windowLeft);
  const int bandRows = std::max(1, kMostCellsPerCall / width);
  std::vector<CHAR_INFO> band(static_cast<std::size_t>(bandRows) * static_cast<std::size_t>(width));
  bool ok = true;
  for (int row = firstRow; row <= lastRow; row += bandRows) {
    const int rows = std::min(bandRows, lastRow - row + 1);
    for (int r = 0; r < rows; ++r) {
      const ConsoleCell* from = cells + static_cast<std::size_t>(row - firstRow + r) * static_cast<std::size_t>(columns);
      CHAR_INFO* to = band.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
      for (int c = 0; c < width; ++c) {
        to[c].Char.UnicodeChar = static_cast<WCHAR>(from[c].glyph);
        to[c].Attributes = color ? from[c].attribute : console.attributes;
      }
    }
    SMALL_RECT region;
    region.Left = console.windowLeft;
    region.Top = static_cast<SHORT>(std::min(console.windowTop + row, 0x7FFF));
    region.Right = static_cast<SHORT>(console.windowLeft + width - 1);
    region.Bottom = static_cast<SHORT>(std::min(console.windowTop + row + rows - 1, 0x7FFF));
    COORD size = {static_cast<SHORT>(width), static_cast<SHORT>(rows)};
    if (!WriteConsoleOutputW(console.handle, band.data(), size, COORD{0, 0}, &region)) ok = false;
  }
  COORD cursor = {static_cast<SHORT>(std::min(console.windowLeft + cursorColumn, 0x7FFF)),
                  static_cast<SHORT>(std::min(console.windowTop + cursorRow, 0x7FFF))};
  if (!SetConsoleCursorPosition(console.handle, cursor)) ok = false;
  return ok;
}

}  // namespace quarvel::platform
