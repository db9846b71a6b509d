// SPDX-License-Identifier: MIT
// The reader of CrashMail II's prefs file on arbitrary contents of "crashmail.prefs".
#include <cstdint>

#include "sources/area_sources.h"
#include "fuzz_support.h"

using namespace quarvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzLineReader(ReadCrashMailPrefs, "crashmail.prefs", data, size);
  return 0;
}
