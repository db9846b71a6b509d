// SPDX-License-Identifier: MIT
// The program's command-line arguments as UTF-8.
#ifndef QUARVEL_PLATFORM_ARGUMENTS_H_
#define QUARVEL_PLATFORM_ARGUMENTS_H_

#include <string>
#include <vector>

namespace quarvel::platform {

// The arguments of the running program, the program's name first. On POSIX
// they are main's `argv` as given; on Windows they are taken from the
// process's UTF-16 command line and turned into UTF-8, so that names
// outside the ANSI code page arrive whole (`argv` is not used there).
std::vector<std::string> ProgramArguments(int argc, const char* const* argv);

}  // namespace quarvel::platform

#endif  // QUARVEL_PLATFORM_ARGUMENTS_H_
