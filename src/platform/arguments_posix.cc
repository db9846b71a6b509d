// SPDX-License-Identifier: MIT
#include "platform/arguments.h"

namespace quarvel::platform {

// Copies each argument into a string of its own, unchanged; an argc of 0 gives an empty vector.
std::vector<std::string> ProgramArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

}  // namespace quarvel::platform
