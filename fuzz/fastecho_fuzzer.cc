// The FastEcho configuration reader on arbitrary contents of "fastecho.cfg".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "areas/area_readers.h"
#include "fuzz_support.h"

using namespace quarvel;

namespace {
constexpr std::size_t kMainBlockSize = 4644;
constexpr std::size_t kAreaRecordSize = 160;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SetUpProgramState();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::WorkDir() + "/fastecho.cfg";
  fuzz::WriteWholeFile(path, data, size);
  AreaList list;
  int result = 0;
  try {
    result = ReadFastEchoConfig(list, path);
  } catch (const fuzz::FatalStopped&) {
    // Nothing in the file can end the run: a short file is a message and 0.
    std::abort();
  }
  if (result != 0 && result != -1) std::abort();
  // Each entry is one whole 160-byte record behind the main block, and its
  // texts end inside the record.
  std::size_t records = size > kMainBlockSize ? (size - kMainBlockSize) / kAreaRecordSize : 0;
  if (fuzz::ReleaseAreaList(list, kAreaRecordSize - 1) > records) std::abort();
  return 0;
}
