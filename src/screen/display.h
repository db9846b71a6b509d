// Where the screen goes: either the full screen, the cell array mirrored to
// the terminal frame by frame, or line mode, where nothing is drawn and each
// message is one plain line on standard output.
#ifndef QUARVEL_SCREEN_DISPLAY_H_
#define QUARVEL_SCREEN_DISPLAY_H_

#include <csignal>
#include <string_view>

namespace quarvel {

enum class DisplayMode { kNone, kLines, kFullScreen };

// Chooses the mode once, at start. kFullScreen sends frames to standard
// output (with colour unless `color` is false) at most about 30 times a
// second; kLines prints lines; kNone (the default, and tests) shows nothing.
void StartDisplay(DisplayMode mode, bool color);

// In line mode, writes `text` and a line feed to standard output; control
// bytes are shown as '?' so that no text can steer the terminal. Otherwise
// nothing.
void EmitLine(std::string_view text);

// Set by the frame timer when a full-screen frame is due; never set in line
// mode. Read it through FrameDue.
extern volatile std::sig_atomic_t frameDueFlag;

// True when a full-screen frame is due. Cheap enough to ask once per header.
inline bool FrameDue() { return frameDueFlag != 0; }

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
