// SPDX-License-Identifier: MIT
// The reader of JamNNTPd's groups file on arbitrary contents of "jamnntpd.groups".
#include <cstdint>

#include "sources/area_sources.h"
#include "fuzz_support.h"

using namespace quarvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzLineReader(ReadJamNntpdGroups, "jamnntpd.groups", data, size);
  return 0;
}
