// SPDX-License-Identifier: MIT
// The exit codes of a run.
#ifndef QUARVEL_DRIVER_EXIT_CODES_H_
#define QUARVEL_DRIVER_EXIT_CODES_H_

namespace quarvel {

constexpr int kExitClean = 0;
constexpr int kExitErrorsFound = 1;
// A fatal stop: its message is shown, logged and reported, the last frame is
// sent, and the program ends with this code (no run time, no End line).
constexpr int kExitFatal = 254;

// An interrupted run ends with this plus the signal's number: 130 for
// SIGINT (Ctrl+C), 143 for SIGTERM, 129 for SIGHUP, as a shell reports a
// process the signal ended.
constexpr int kExitInterrupted = 128;

}  // namespace quarvel

#endif  // QUARVEL_DRIVER_EXIT_CODES_H_
