// SPDX-License-Identifier: MIT
#include "platform/system.h"

#include <windows.h>

#include <cstdlib>

namespace quarvel::platform {

const char* HostOsName() { return "WIN"; }

void EndProcessAbruptly() {
  TerminateProcess(GetCurrentProcess(), 137);
  // TerminateProcess can fail and return; this keeps the noreturn promise with the same exit code.
  std::_Exit(137);
}

}  // namespace quarvel::platform
