// SPDX-License-Identifier: MIT
#include "screen/alloc_notify.h"

#include <new>

namespace quarvel {

void ShowOutOfMemoryNotice(Screen& screen, Display& display, LineSink* lines) {
  constexpr const char* kNotice = "Out of memory..";
  screen.Clear();
  screen.SetCursor(0, 2);
  screen.PutText(0, 0, 7, kNotice);
  if (lines != nullptr) lines->Line(kNotice);
  // Sending the frame builds its bytes on the heap; when even that fails,
  // the notice stays in the cell array and the printed line.
  try {
    display.PresentFinalFrame(screen);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace quarvel
