#include "screen/display.h"

#include <csignal>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "screen/frame_render.h"
#include "screen/video_state.h"

namespace quarvel {

namespace {

constexpr int kFramesPerSecond = 30;
// What a signal handler writes so that an interrupted run leaves the terminal
// with plain attributes and a visible cursor.
constexpr const char* kTerminalReset = "\x1b[0m\x1b[?25h";

DisplayMode mode = DisplayMode::kNone;
bool useColor = true;
bool framesSent = false;
std::vector<std::uint16_t> shownCells;  // what the terminal shows now

void SendFrame() {
  FrameInput input;
  input.previous = framesSent ? &shownCells : nullptr;
  input.cells = &videoState.cells;
  input.rows = videoState.rows;
  input.columns = videoState.columns;
  input.cursorRow = videoState.cursorRow;
  input.cursorColumn = videoState.cursorColumn;
  input.color = useColor;
  std::string bytes = RenderFrame(input);
  platform::WriteAllToFd(platform::kStandardOutput, bytes);
  shownCells = videoState.cells;
  framesSent = true;
  frameDueFlag = 0;
}

}  // namespace

volatile std::sig_atomic_t frameDueFlag = 0;

void StartDisplay(DisplayMode newMode, bool color) {
  mode = newMode;
  useColor = color;
  framesSent = false;
  frameDueFlag = 0;
  if (mode == DisplayMode::kFullScreen) {
    platform::RestoreTerminalOnSignals(kTerminalReset);
    platform::StartFrameTimer(kFramesPerSecond, &frameDueFlag);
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
