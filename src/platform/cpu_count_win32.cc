// SPDX-License-Identifier: MIT
#include <windows.h>

#include "platform/cpu_count.h"

namespace quarvel::platform {

// Counts the process mask's set bits by clearing the lowest each turn: 1011, 1010, 1000, 0 makes
// three.
int UsableCpuCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  int count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count > 0 ? count : 1;
}

}  // namespace quarvel::platform
