// The few conditions that end a run on the spot.
#ifndef QUARVEL_DRIVER_FATAL_STOP_H_
#define QUARVEL_DRIVER_FATAL_STOP_H_

#include <string_view>

namespace quarvel {

constexpr int kExitClean = 0;
constexpr int kExitErrorsFound = 1;
constexpr int kExitFatal = 254;

// Shows `text` through ShowMessage (so it is logged), sends the last frame and
// ends the process with exit code 254: no run time, no End line.
[[noreturn]] void FatalStop(std::string_view text);

// Tests: FatalStop calls `hook` (which must not return) instead of exiting.
using FatalHook = void (*)(std::string_view text);
void SetFatalHookForTesting(FatalHook hook);

}  // namespace quarvel

#endif  // QUARVEL_DRIVER_FATAL_STOP_H_
