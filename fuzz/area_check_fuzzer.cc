// The area check on arbitrary .JHR, .JDX and .JDT contents.
//
// Input layout: bytes 0-3 and 4-7 are the lengths of the .JHR and .JDX
// parts (unsigned 32-bit little-endian, each cut to what is left), then the
// .JHR bytes, the .JDX bytes, and the rest is the .JDT. An input shorter
// than 8 bytes is taken as a .JHR alone.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver/run_totals.h"
#include "fuzz_support.h"
#include "jam/area_check.h"
#include "jam/header_stream.h"
#include "jam/index_window.h"
#include "jam/jam_format.h"

using namespace quarvel;

namespace {

// Low enough that the fatal stop for too many active headers is reached by
// inputs of a few kilobytes.
constexpr std::uint32_t kFuzzMessageLimit = 100;

struct Parts {
  const std::uint8_t* jhr = nullptr;
  std::size_t jhrSize = 0;
  const std::uint8_t* jdx = nullptr;
  std::size_t jdxSize = 0;
  const std::uint8_t* jdt = nullptr;
  std::size_t jdtSize = 0;
};

Parts Split(const std::uint8_t* data, std::size_t size) {
  Parts parts;
  if (size < 8) {
    parts.jhr = data;
    parts.jhrSize = size;
    return parts;
  }
  std::size_t left = size - 8;
  std::size_t jhrSize = DecodeFixed32(data);
  std::size_t jdxSize = DecodeFixed32(data + 4);
  if (jhrSize > left) jhrSize = left;
  left -= jhrSize;
  if (jdxSize > left) jdxSize = left;
  left -= jdxSize;
  parts.jhr = data + 8;
  parts.jhrSize = jhrSize;
  parts.jdx = parts.jhr + jhrSize;
  parts.jdxSize = jdxSize;
  parts.jdt = parts.jdx + jdxSize;
  parts.jdtSize = left;
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SetUpProgramState();
  SetMessageLimit(kFuzzMessageLimit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string base = fuzz::WorkDir() + "/area";
  Parts parts = Split(data, size);
  fuzz::WriteWholeFile(base + ".JHR", parts.jhr, parts.jhrSize);
  fuzz::WriteWholeFile(base + ".JDX", parts.jdx, parts.jdxSize);
  fuzz::WriteWholeFile(base + ".JDT", parts.jdt, parts.jdtSize);

  RunTotals before = runTotals;
  fuzz::NewHandles handles;
  bool stopped = false;
  try {
    CheckArea(base);
  } catch (const fuzz::FatalStopped& stop) {
    // A fatal stop leaves the area in the middle of its scan: the stream and
    // the window still hold their blocks and both files are open.
    stopped = true;
    // Reading a regular file cannot fail here, and memory is plenty: the one
    // stop these inputs may reach is the limit of active messages.
    if (stop.text.rfind("Cannot handle areas with more than ", 0) != 0) std::abort();
    ResetHeaderStream();
    ResetIndexWindow();
    handles.CloseNew();
  }

  if (!stopped) {
    std::uint32_t scanned = runTotals.headersScanned - before.headersScanned;
    std::uint32_t active = runTotals.headersActive - before.headersActive;
    std::uint32_t deleted = runTotals.headersDeleted - before.headersDeleted;
    std::uint32_t errors = runTotals.errorsFound - before.errorsFound;
    std::uint32_t corrupt = runTotals.areasCorrupt - before.areasCorrupt;
    // Never more headers than the file holds, each at least 76 bytes long.
    std::size_t possible = parts.jhrSize > kFixedHeaderSize ? (parts.jhrSize - kFixedHeaderSize) / kMessageHeaderSize : 0;
    if (scanned > possible) std::abort();
    if (active + deleted != scanned) std::abort();
    if (active > kFuzzMessageLimit) std::abort();
    if ((errors != 0) != (corrupt != 0) || corrupt > 1) std::abort();
  }
  return 0;
}
