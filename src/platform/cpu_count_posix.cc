// SPDX-License-Identifier: MIT
#include "platform/cpu_count.h"

#include <sched.h>

namespace quarvel::platform {

// Counts the CPUs in the calling thread's affinity mask, falling back to 1 when the query fails.
int UsableCpuCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

}  // namespace quarvel::platform
