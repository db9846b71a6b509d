// SPDX-License-Identifier: MIT
// Facts about the host system that configuration files may ask for.
#ifndef QUARVEL_PLATFORM_SYSTEM_H_
#define QUARVEL_PLATFORM_SYSTEM_H_

namespace quarvel::platform {

// The host system as fidoconfig's [OS] names it: "UNIX", or "WIN" on Windows.
const char* HostOsName();

// Ends the process at once, as a power cut or SIGKILL would: no handler, no
// flush, no cleanup. Only for the tests that stop a fix half way.
[[noreturn]] void EndProcessAbruptly();

}  // namespace quarvel::platform

#endif  // QUARVEL_PLATFORM_SYSTEM_H_
