// SPDX-License-Identifier: MIT
// The xMail area file reader on arbitrary contents of "areas.xm".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sources/area_readers.h"
#include "fuzz_support.h"

using namespace quarvel;

namespace {
constexpr std::size_t kRecordSize = 400;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::WorkDir() + "/areas.xm";
  fuzz::WriteWholeFile(path, data, size);
  AreaList list;
  fuzz::NewHandles handles;
  fuzz::DroppingReporter reporter;
  ReadOutcome outcome = ReadXmailAreas(list, path, reporter);
  handles.AbortIfLeft();
  if (!outcome.opened) std::abort();  // the file was just written
  if (!outcome.status.ok()) {
    // Nothing in the file can end the run.
    std::abort();
  }
  // One entry at most per whole 400-byte record; a length-prefixed text
  // holds at most 255 bytes.
  if (fuzz::ReleaseAreaList(list, 255) > size / kRecordSize) std::abort();
  return 0;
}
