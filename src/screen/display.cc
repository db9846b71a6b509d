#include "screen/display.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/terminal.h"
#include "screen/console_frame.h"
#include "screen/frame_render.h"
#include "screen/video_state.h"

namespace quarvel {

namespace {

constexpr int kFramesPerSecond = 30;
constexpr std::int64_t kFrameMilliseconds = 1000 / kFramesPerSecond;
// What is written on an interruption so that the run leaves a terminal that
// takes bytes with plain attributes and a visible cursor.
constexpr const char* kTerminalReset = "\x1b[0m\x1b[?25h";

DisplayMode mode = DisplayMode::kNone;
bool useColor = true;
bool framesSent = false;
bool cellConsole = false;  // the terminal takes cells, not bytes
std::vector<std::uint16_t> shownCells;  // what the terminal shows now
std::int64_t nextFrameAt = 0;  // steady milliseconds

void SendFrame() {
  FrameInput input;
  input.previous = framesSent ? &shownCells : nullptr;
  input.cells = &videoState.cells;
  input.rows = videoState.rows;
  input.columns = videoState.columns;
  input.cursorRow = videoState.cursorRow;
  input.cursorColumn = videoState.cursorColumn;
  input.color = useColor;
  if (cellConsole) {
    ConsoleFrame frame = BuildConsoleFrame(input);
    int cursorRow = std::max(0, std::min(input.cursorRow, input.rows - 1));
    int cursorColumn = std::max(0, std::min(input.cursorColumn, input.columns - 1));
    platform::WriteConsoleCells(frame.cells.data(), input.columns, frame.firstRow, frame.lastRow, cursorRow,
                                cursorColumn, useColor);
  } else {
    std::string bytes = RenderFrame(input);
    platform::WriteAllToFd(platform::kStandardOutput, bytes);
  }
  shownCells = videoState.cells;
  framesSent = true;
  nextFrameAt = platform::SteadyMilliseconds() + kFrameMilliseconds;
}

}  // namespace

// The check asks every few dozen headers, and the steady clock costs a few
// nanoseconds to read: it is read on every call.
bool FrameDue() {
  if (mode != DisplayMode::kFullScreen) return false;
  return platform::SteadyMilliseconds() >= nextFrameAt;
}

void StartDisplay(DisplayMode newMode, bool color) {
  mode = newMode;
  useColor = color;
  framesSent = false;
  cellConsole = false;
  nextFrameAt = platform::SteadyMilliseconds() + kFrameMilliseconds;
  if (mode == DisplayMode::kFullScreen) {
    platform::RestoreTerminalOnInterrupt(kTerminalReset);
    cellConsole = platform::TerminalTakesCells();
  }
}

void EmitLine(std::string_view text) {
  if (mode != DisplayMode::kLines) return;
  // Built in a fixed buffer and written piecewise: this runs on the way out
  // of an exhausted heap too.
  char buffer[4096];
  std::size_t used = 0;
  auto flush = [&]() {
    platform::WriteAllToFd(platform::kStandardOutput, std::string_view(buffer, used));
    used = 0;
  };
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (used == sizeof buffer) flush();
    buffer[used++] = (byte < 0x20 || byte == 0x7F) ? '?' : c;
  }
  if (used == sizeof buffer) flush();
  buffer[used++] = '\n';
  flush();
}

void PresentFrame() {
  if (mode == DisplayMode::kFullScreen) SendFrame();
}

void PresentFinalFrame() {
  if (mode == DisplayMode::kFullScreen) SendFrame();
}

}  // namespace quarvel
