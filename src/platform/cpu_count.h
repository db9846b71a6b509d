// SPDX-License-Identifier: MIT
// How many CPUs the process may run on. std::thread::hardware_concurrency
// counts the machine's CPUs; a process started with taskset (or a Windows
// affinity mask) may use fewer, and helper threads beyond those only take
// turns with the thread they were meant to help.
#ifndef QUARVEL_PLATFORM_CPU_COUNT_H_
#define QUARVEL_PLATFORM_CPU_COUNT_H_

namespace quarvel::platform {

// The CPUs of this process's affinity, at least 1.
int UsableCpuCount();

}  // namespace quarvel::platform

#endif  // QUARVEL_PLATFORM_CPU_COUNT_H_
