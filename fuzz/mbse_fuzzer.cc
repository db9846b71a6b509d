// SPDX-License-Identifier: MIT
// The MBSE area file reader on arbitrary contents of "mareas.data".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "sources/bbs_sources.h"
#include "util/coding.h"

using namespace quarvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::WorkDir() + "/mareas.data";
  fuzz::WriteWholeFile(path, data, size);
  AreaList list;
  fuzz::NewHandles handles;
  fuzz::DroppingReporter reporter;
  ReadOutcome outcome = ReadMbseAreas(list, path, reporter);
  handles.AbortIfLeft();
  if (!outcome.opened) std::abort();  // the file was just written
  // The header alone decides whether the file is read: whole records of at
  // least 804 bytes laid over the rest of the file, or a fatal stop.
  bool fits = false;
  if (size >= 16) {
    long long header = static_cast<std::int32_t>(DecodeFixed32(data));
    long long record = static_cast<std::int32_t>(DecodeFixed32(data + 4));
    long long systems = static_cast<std::int32_t>(DecodeFixed32(data + 8));
    long long length = static_cast<long long>(size);
    fits = header >= 16 && record >= 804 && systems >= 0 && header <= length && (length - header) % (record + systems) == 0;
  }
  if (fits != outcome.status.ok()) std::abort();
  if (!fits && !list.empty()) std::abort();
  // A tag or base is one fixed field of a record, at most 65 bytes.
  fuzz::ReleaseAreaList(list, 65);
  return 0;
}
