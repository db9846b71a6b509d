// SPDX-License-Identifier: MIT
// The area check on arbitrary .JHR, .JDX and .JDT contents, without and
// with the deep check.
//
// Input layout (fuzz::WriteJamArea): bytes 0-3 and 4-7 are the lengths of
// the .JHR and .JDX parts (unsigned 32-bit little-endian, each cut to what
// is left), then the .JHR bytes, the .JDX bytes, and the rest is the .JDT,
// whose first bytes serve as the .JLR too. An input shorter than 8 bytes is
// taken as a .JHR alone.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "jam/area_check.h"
#include "jam/jam_format.h"
#include "jam/recorded_check.h"

using namespace quarvel;

namespace {

// Low enough that the fatal stop for too many active headers is reached by
// inputs of a few kilobytes.
constexpr std::uint32_t kFuzzMessageLimit = 100;

bool IsDeep(FindingCode code) { return code >= FindingCode::kTextPastEnd; }

AreaResult Check(const std::string& base, bool deep, CheckReporter& reporter) {
  CheckOptions options;
  options.messageLimit = kFuzzMessageLimit;
  options.deep = deep;
  fuzz::NewHandles handles;
  AreaResult result = CheckArea(base, options, reporter);
  handles.AbortIfLeft();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string base = fuzz::WorkDir() + "/area";
  const fuzz::JamFiles parts = fuzz::WriteJamArea(base, data, size);

  fuzz::HashingReporter reporter(IsDeep);
  AreaResult result = Check(base, false, reporter);

  if (!result.status.ok()) {
    // Reading a regular file cannot fail here, and memory is plenty: the one
    // stop these inputs may reach is the limit of active messages.
    if (result.status.message().rfind("Cannot handle areas with more than ", 0) != 0) std::abort();
  } else {
    const AreaCounts& counts = result.counts;
    // Never more headers than the file holds, each at least 76 bytes long.
    const std::size_t jhrSize = parts.jhr.size();
    std::size_t possible = jhrSize > kFixedHeaderSize ? (jhrSize - kFixedHeaderSize) / kMessageHeaderSize : 0;
    if (counts.scanned > possible) std::abort();
    if (counts.active + counts.deleted != counts.scanned) std::abort();
    if (counts.active > kFuzzMessageLimit) std::abort();
  }
  // Every error is counted by a finding of its own.
  if (result.counts.errors != reporter.errors) std::abort();

  // The deep check ends the same way, counts the same headers and leaves
  // every standard finding as it was, in its order; every error it adds is
  // one its findings stand for. Recorded and replayed, as an area checked
  // ahead of its turn is, it says the same as told there and then.
  fuzz::HashingReporter deep(IsDeep);
  AreaResult deepResult = Check(base, true, deep);
  if (deepResult.status.message() != result.status.message()) std::abort();
  if (deepResult.counts.scanned != result.counts.scanned || deepResult.counts.active != result.counts.active ||
      deepResult.counts.deleted != result.counts.deleted) {
    std::abort();
  }
  if (deep.standard != reporter.all) std::abort();
  if (deepResult.counts.errors != deep.errors) std::abort();
  RecordedCheck record(SIZE_MAX);
  AreaResult recordedResult = Check(base, true, record);
  fuzz::HashingReporter replayed(IsDeep);
  record.Replay(replayed);
  if (replayed.all != deep.all || recordedResult.counts.errors != deepResult.counts.errors) std::abort();
  return 0;
}
