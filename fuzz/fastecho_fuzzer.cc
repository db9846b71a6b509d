// SPDX-License-Identifier: MIT
// The FastEcho configuration reader on arbitrary contents of "fastecho.cfg".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sources/area_readers.h"
#include "fuzz_support.h"
#include "jam/jam_format.h"

using namespace quarvel;

namespace {
constexpr std::size_t kMainBlockSize = 4644;

// The smallest area record of the file's revision (the word at offset 0):
// 164 bytes in revision 5; in revision 6 the file gives the size, and a
// record must at least hold the base path field that ends at byte 138;
// 160 bytes in every other revision.
std::size_t SmallestAreaRecord(const std::uint8_t* data, std::size_t size) {
  std::uint16_t revision = size >= 2 ? DecodeFixed16(data) : 0;
  if (revision == 5) return 164;
  if (revision == 6) return 138;
  return 160;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::WorkDir() + "/fastecho.cfg";
  fuzz::WriteWholeFile(path, data, size);
  AreaList list;
  fuzz::NewHandles handles;
  fuzz::DroppingReporter reporter;
  ReadOutcome outcome = ReadFastEchoConfig(list, path, reporter);
  handles.AbortIfLeft();
  if (!outcome.opened) std::abort();  // the file was just written
  if (!outcome.status.ok()) {
    // Nothing in the file can end the run: a short file is a message and 0.
    std::abort();
  }
  // Each entry is one whole area record behind the main block, and its
  // texts end inside the record.
  std::size_t smallest = SmallestAreaRecord(data, size);
  std::size_t records = size > kMainBlockSize ? (size - kMainBlockSize) / smallest : 0;
  if (fuzz::ReleaseAreaList(list, 65535) > records) std::abort();
  return 0;
}
