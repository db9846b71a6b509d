#include "driver/fatal_stop.h"

#include <cstdlib>

#include "driver/message_log.h"
#include "screen/display.h"

namespace quarvel {

namespace {
FatalHook fatalHook = nullptr;
}  // namespace

void SetFatalHookForTesting(FatalHook hook) { fatalHook = hook; }

void FatalStop(std::string_view text) {
  ShowMessage(text);
  if (fatalHook != nullptr) fatalHook(text);
  PresentFinalFrame();
  // Log lines are written at once, one write each; nothing is held back.
  std::_Exit(kExitFatal);
}

}  // namespace quarvel
