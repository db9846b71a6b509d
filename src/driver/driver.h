// SPDX-License-Identifier: MIT
// The order of a run: report, screen, log, area list, the check of every
// area, the run time and the exit code.
#ifndef QUARVEL_DRIVER_DRIVER_H_
#define QUARVEL_DRIVER_DRIVER_H_

#include "driver/command_line.h"
#include "screen/display.h"

namespace quarvel {

// Runs the program for a parsed, valid command line, showing it in `mode`,
// and returns its exit code: 0 clean, 1 errors found, 254 after a fatal stop
// (whose message has then been shown, logged and reported) or after the heap
// ran out (the notice shown where the run's output went).
int RunQuarvel(const CommandLine& commandLine, DisplayMode mode, bool color);

// Line mode unless standard output is a terminal that can show the full
// screen (platform::IsScreenTerminal: on POSIX one whose TERM is set and not
// "dumb", on Windows a console) of at least 80 x 19, and neither --plain nor
// --quiet was given. With the report going to standard output nothing else
// is shown there.
DisplayMode ChooseDisplayMode(const CommandLine& commandLine);

}  // namespace quarvel

#endif  // QUARVEL_DRIVER_DRIVER_H_
