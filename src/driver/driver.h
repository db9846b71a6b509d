// The order of a run: screen, log, area list, the check of every area, the
// run time and the exit code.
#ifndef QUARVEL_DRIVER_DRIVER_H_
#define QUARVEL_DRIVER_DRIVER_H_

#include "driver/command_line.h"
#include "screen/display.h"

namespace quarvel {

// Runs the program for a parsed, valid command line, showing it in `mode`,
// and returns its exit code: 0 clean, 1 errors found. Fatal stops end the
// process with 254.
int RunQuarvel(const CommandLine& commandLine, DisplayMode mode, bool color);

// Line mode unless standard output is a terminal that can show the full
// screen (platform::IsScreenTerminal: on POSIX one whose TERM is set and not
// "dumb", on Windows a console) of at least 80 x 19, and --plain was not
// given.
DisplayMode ChooseDisplayMode(bool plain);

}  // namespace quarvel

#endif  // QUARVEL_DRIVER_DRIVER_H_
