// SPDX-License-Identifier: MIT
// The Squish check on arbitrary .SQD, .SQI and .SQL contents, without and
// with the deep check.
//
// Input layout (fuzz::SplitIntoThreeFiles): bytes 0-3 and 4-7 are the
// lengths of the .SQD and .SQI parts (unsigned 32-bit little-endian, each
// cut to what is left), then the .SQD bytes, the .SQI bytes, and the rest is
// the .SQL. An input shorter than 8 bytes is taken as a .SQD alone.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "squish/squish_check.h"

using namespace quarvel;

namespace {

// Low enough that the fatal stop for too many messages is reached by inputs
// of a few kilobytes.
constexpr std::uint32_t kFuzzMessageLimit = 100;

bool IsDeep(FindingCode code) { return code >= FindingCode::kSquishHashMismatch && code <= FindingCode::kSquishUnreachedFrames; }

AreaResult Check(const std::string& base, bool deep, CheckReporter& reporter, std::size_t blockSize) {
  CheckOptions options;
  options.messageLimit = kFuzzMessageLimit;
  options.deep = deep;
  fuzz::NewHandles handles;
  AreaResult result = CheckSquishArea(base, options, reporter, nullptr, blockSize);
  handles.AbortIfLeft();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string base = fuzz::WorkDir() + "/area";
  const auto [sqd, sqi, sql] = fuzz::SplitIntoThreeFiles(data, size);
  fuzz::WriteWholeFile(base + ".SQD", sqd);
  fuzz::WriteWholeFile(base + ".SQI", sqi);
  fuzz::WriteWholeFile(base + ".SQL", sql);

  fuzz::HashingReporter reporter(IsDeep);
  AreaResult result = Check(base, false, reporter, kSqdBlockSize);
  if (!result.status.ok()) {
    // Reading a regular file cannot fail here, and memory is plenty: the one
    // stop these inputs may reach is the limit of messages.
    if (result.status.message().rfind("Cannot handle areas with more than ", 0) != 0) std::abort();
  } else {
    const AreaCounts& counts = result.counts;
    // Two frame ids never overlap, so frames lie at least 4 bytes apart.
    if (counts.scanned > sqd.size() / 4) std::abort();
    if (counts.active + counts.deleted != counts.scanned) std::abort();
    if (counts.active > kFuzzMessageLimit) std::abort();
  }
  if (result.counts.errors != reporter.errors) std::abort();

  // The deep check ends the same way, counts the same frames and leaves
  // every standard finding as it was, in its order. The size of the blocks
  // .SQD is read in changes nothing found.
  fuzz::HashingReporter deep(IsDeep);
  AreaResult deepResult = Check(base, true, deep, kSqdBlockSize);
  if (deepResult.status.message() != result.status.message()) std::abort();
  if (deepResult.counts.scanned != result.counts.scanned || deepResult.counts.active != result.counts.active ||
      deepResult.counts.deleted != result.counts.deleted) {
    std::abort();
  }
  if (deep.standard != reporter.all) std::abort();
  if (deepResult.counts.errors != deep.errors) std::abort();
  fuzz::HashingReporter narrow(IsDeep);
  AreaResult narrowResult = Check(base, true, narrow, 64);
  if (narrow.all != deep.all || narrowResult.counts.errors != deepResult.counts.errors) std::abort();
  return 0;
}
