// SPDX-License-Identifier: MIT
// The notice for an exhausted heap. A block that cannot be had throws
// std::bad_alloc (a container does so, and so does Screen::Save); the top of
// the run catches it, shows this notice and ends with exit code 254: a null
// block is never handed back.
#ifndef QUARVEL_SCREEN_ALLOC_NOTIFY_H_
#define QUARVEL_SCREEN_ALLOC_NOTIFY_H_

#include "screen/display.h"
#include "screen/line_sink.h"
#include "screen/screen.h"

namespace quarvel {

// `screen` is cleared, "Out of memory.." is put at its top-left corner with
// the cursor in the third column of the top row, and the last frame is
// shown on `display`; the notice also goes to `lines` unless that is null
// (line mode prints it). Needs no heap of its own that it cannot do without.
void ShowOutOfMemoryNotice(Screen& screen, Display& display, LineSink* lines);

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_ALLOC_NOTIFY_H_
