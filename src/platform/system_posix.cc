// SPDX-License-Identifier: MIT
#include "platform/system.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace quarvel::platform {

const char* HostOsName() { return "UNIX"; }

void EndProcessAbruptly() {
  kill(getpid(), SIGKILL);
  // Runs only if kill returns; 137 is 128 plus SIGKILL's 9, as shells report it.
  std::_Exit(137);
}

}  // namespace quarvel::platform
