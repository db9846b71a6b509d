// SPDX-License-Identifier: MIT
#include "screen/display.h"

#include <algorithm>
#include <string>

#include "platform/clock.h"
#include "platform/terminal.h"
#include "screen/console_frame.h"
#include "screen/frame_render.h"

namespace quarvel {

namespace {

constexpr int kFramesPerSecond = 30;
constexpr std::int64_t kFrameMilliseconds = 1000 / kFramesPerSecond;
// What is written on an interruption so that the run leaves a terminal that
// takes bytes with plain attributes and a visible cursor.
constexpr const char* kTerminalReset = "\x1b[0m\x1b[?25h";

}  // namespace

void Display::Start(DisplayMode mode, bool color) {
  mode_ = mode;
  color_ = color;
  framesSent_ = false;
  cellConsole_ = false;
  shownCells_.clear();
  nextFrameAt_ = platform::SteadyMilliseconds() + kFrameMilliseconds;
  if (mode_ == DisplayMode::kFullScreen) {
    platform::RestoreTerminalOnInterrupt(kTerminalReset);
    cellConsole_ = platform::TerminalTakesCells();
  }
}

// The check asks every few dozen headers, and the steady clock costs a few
// nanoseconds to read: it is read on every call.
bool Display::FrameDue() const {
  if (mode_ != DisplayMode::kFullScreen) return false;
  return platform::SteadyMilliseconds() >= nextFrameAt_;
}

void Display::PresentFrame(const Screen& screen) {
  if (mode_ != DisplayMode::kFullScreen) return;
  FrameInput input;
  input.previous = framesSent_ ? &shownCells_ : nullptr;
  input.cells = &screen.cells();
  input.rows = screen.rows();
  input.columns = screen.columns();
  input.cursorRow = screen.cursorRow();
  input.cursorColumn = screen.cursorColumn();
  input.color = color_;
  if (cellConsole_) {
    ConsoleFrame frame = BuildConsoleFrame(input);
    int cursorRow = std::max(0, std::min(input.cursorRow, input.rows - 1));
    int cursorColumn = std::max(0, std::min(input.cursorColumn, input.columns - 1));
    platform::WriteConsoleCells(frame.cells.data(), input.columns, frame.firstRow, frame.lastRow, cursorRow,
                                cursorColumn, color_);
  } else {
    std::string bytes = RenderFrame(input);
    platform::WriteAllToFd(platform::kStandardOutput, bytes);
  }
  shownCells_ = screen.cells();
  framesSent_ = true;
  nextFrameAt_ = platform::SteadyMilliseconds() + kFrameMilliseconds;
}

}  // namespace quarvel
