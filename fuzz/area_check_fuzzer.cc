// The area check on arbitrary .JHR, .JDX and .JDT contents.
//
// Input layout: bytes 0-3 and 4-7 are the lengths of the .JHR and .JDX
// parts (unsigned 32-bit little-endian, each cut to what is left), then the
// .JHR bytes, the .JDX bytes, and the rest is the .JDT. An input shorter
// than 8 bytes is taken as a .JHR alone.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "jam/area_check.h"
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
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string base = fuzz::WorkDir() + "/area";
  Parts parts = Split(data, size);
  fuzz::WriteWholeFile(base + ".JHR", parts.jhr, parts.jhrSize);
  fuzz::WriteWholeFile(base + ".JDX", parts.jdx, parts.jdxSize);
  fuzz::WriteWholeFile(base + ".JDT", parts.jdt, parts.jdtSize);

  CheckOptions options;
  options.messageLimit = kFuzzMessageLimit;
  fuzz::DroppingReporter reporter;
  fuzz::NewHandles handles;
  AreaResult result = CheckArea(base, options, reporter);
  handles.AbortIfLeft();

  if (!result.status.ok()) {
    // Reading a regular file cannot fail here, and memory is plenty: the one
    // stop these inputs may reach is the limit of active messages.
    if (result.status.message().rfind("Cannot handle areas with more than ", 0) != 0) std::abort();
  } else {
    const AreaCounts& counts = result.counts;
    // Never more headers than the file holds, each at least 76 bytes long.
    std::size_t possible = parts.jhrSize > kFixedHeaderSize ? (parts.jhrSize - kFixedHeaderSize) / kMessageHeaderSize : 0;
    if (counts.scanned > possible) std::abort();
    if (counts.active + counts.deleted != counts.scanned) std::abort();
    if (counts.active > kFuzzMessageLimit) std::abort();
    // Every error is a finding of its own.
    if (counts.errors > reporter.findings) std::abort();
  }
  return 0;
}
