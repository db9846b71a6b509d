// SPDX-License-Identifier: MIT
// Where the screen goes: either the full screen, a Screen mirrored to the
// terminal frame by frame, or nowhere (line mode, where messages are plain
// lines through a LineSink, and tests). A frame goes to the terminal the way
// it takes one: as ANSI bytes (RenderFrame) or, on a console that takes
// cells, as the band of rows that changed (BuildConsoleFrame).
#ifndef QUARVEL_SCREEN_DISPLAY_H_
#define QUARVEL_SCREEN_DISPLAY_H_

#include <cstdint>
#include <vector>

#include "screen/screen.h"

namespace quarvel {

enum class DisplayMode { kNone, kLines, kFullScreen };

// Owned by whoever draws, beside its Screen; one per terminal.
class Display {
 public:
  // Shows nothing until Start.
  Display() = default;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Chooses the mode once, at start. kFullScreen sends frames to standard
  // output (with colour unless `color` is false) at most about 30 times a
  // second, and has the terminal reset if the process is interrupted;
  // kLines and kNone draw nothing. Frames are paced by the steady clock,
  // not by a timer: no signal is used.
  void Start(DisplayMode mode, bool color);

  DisplayMode mode() const { return mode_; }

  // True when a full-screen frame is due: about a thirtieth of a second has
  // passed since the last one (or since Start). Never in the other modes.
  // It reads the steady clock: ask it every few dozen headers, not after
  // each one.
  bool FrameDue() const;

  // Sends the cells of `screen` that changed since the last frame, and its
  // cursor. Nothing unless the mode is kFullScreen.
  void PresentFrame(const Screen& screen);

  // Sends a frame when one is due.
  void PresentIfDue(const Screen& screen) {
    if (FrameDue()) PresentFrame(screen);
  }

  // Sends a frame now, due or not: the last frame before the process ends.
  void PresentFinalFrame(const Screen& screen) { PresentFrame(screen); }

 private:
  DisplayMode mode_ = DisplayMode::kNone;
  bool color_ = true;
  bool framesSent_ = false;
  bool cellConsole_ = false;              // the terminal takes cells, not bytes
  std::vector<std::uint16_t> shownCells_;  // what the terminal shows now
  std::int64_t nextFrameAt_ = 0;          // steady milliseconds
};

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_DISPLAY_H_
