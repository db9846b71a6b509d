// SPDX-License-Identifier: MIT
#include <windows.h>
#include <shellapi.h>

#include "platform/arguments.h"
#include "platform/utf16_win32.h"

namespace quarvel::platform {

std::vector<std::string> ProgramArguments(int argc, const char* const* argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) {
    // Without the wide command line, the C runtime's reading of it.
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
  }
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace quarvel::platform
