// SPDX-License-Identifier: MIT
// The Kelvo area file reader on arbitrary contents of "areafile.kv".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sources/area_readers.h"
#include "fuzz_support.h"
#include "jam/jam_format.h"

using namespace quarvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::WorkDir() + "/areafile.kv";
  fuzz::WriteWholeFile(path, data, size);
  AreaList list;
  fuzz::NewHandles handles;
  fuzz::DroppingReporter reporter;
  ReadOutcome outcome = ReadKelvoAreaFile(list, path, reporter);
  handles.AbortIfLeft();
  if (!outcome.opened) std::abort();  // the file was just written
  if (!outcome.status.ok()) {
    // A header of fewer than 6 bytes ends the run; so may a record stride of
    // 0, which gives no record count. Nothing else in the file may.
    bool shortHeader = size < 6;
    bool zeroStride = !shortHeader &&
                      static_cast<std::uint16_t>(DecodeFixed16(data + 4) * 9 + DecodeFixed16(data + 2)) == 0;
    if (!shortHeader && !zeroStride) std::abort();
  }
  // Each text comes from the 244 bytes read of one record: a text without a
  // zero byte ends at the end of them, never beyond.
  fuzz::ReleaseAreaList(list, 244);
  return 0;
}
