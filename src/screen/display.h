// Where the screen goes: either the full screen, the cell array mirrored to
// the terminal frame by frame, or line mode, where nothing is drawn and each
// message is one plain line on standard output. A frame goes to the terminal
// the way it takes one: as ANSI bytes (RenderFrame) or, on a console that
// takes cells, as the band of rows that changed (BuildConsoleFrame).
#ifndef QUARVEL_SCREEN_DISPLAY_H_
#define QUARVEL_SCREEN_DISPLAY_H_

#include <string_view>

namespace quarvel {

enum class DisplayMode { kNone, kLines, kFullScreen };

// Chooses the mode once, at start. kFullScreen sends frames to standard
// output (with colour unless `color` is false) at most about 30 times a
// second; kLines prints lines; kNone (the default, and tests) shows nothing.
// Frames are paced by the steady clock, not by a timer: no signal is used.
void StartDisplay(DisplayMode mode, bool color);

// In line mode, writes `text` and a line feed to standard output; control
// bytes are shown as '?' so that no text can steer the terminal. Otherwise
// nothing.
void EmitLine(std::string_view text);

// True when a full-screen frame is due: about a thirtieth of a second has
// passed since the last one. Never in line mode. It reads the steady clock:
// ask it every few dozen headers, not after each one.
bool FrameDue();

// Sends the cells that changed since the last frame.
void PresentFrame();

// Sends a frame when one is due.
inline void PresentIfDue() {
  if (FrameDue()) PresentFrame();
}

// Sends a frame now, due or not: the last frame before the process ends.
void PresentFinalFrame();

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_DISPLAY_H_
