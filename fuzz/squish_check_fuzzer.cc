// SPDX-License-Identifier: MIT
// The Squish check on arbitrary .SQD, .SQI and .SQL contents, without and
// with the deep check.
//
// Input layout: bytes 0-3 and 4-7 are the lengths of the .SQD and .SQI
// parts (unsigned 32-bit little-endian, each cut to what is left), then the
// .SQD bytes, the .SQI bytes, and the rest is the .SQL. An input shorter than
// 8 bytes is taken as a .SQD alone.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "squish/squish_check.h"
#include "util/coding.h"

using namespace quarvel;

namespace {

// Low enough that the fatal stop for too many messages is reached by inputs
// of a few kilobytes.
constexpr std::uint32_t kFuzzMessageLimit = 100;

struct Parts {
  const std::uint8_t* sqd = nullptr;
  std::size_t sqdSize = 0;
  const std::uint8_t* sqi = nullptr;
  std::size_t sqiSize = 0;
  const std::uint8_t* sql = nullptr;
  std::size_t sqlSize = 0;
};

Parts Split(const std::uint8_t* data, std::size_t size) {
  Parts parts;
  if (size < 8) {
    parts.sqd = data;
    parts.sqdSize = size;
    return parts;
  }
  std::size_t left = size - 8;
  std::size_t sqdSize = DecodeFixed32(data);
  std::size_t sqiSize = DecodeFixed32(data + 4);
  if (sqdSize > left) sqdSize = left;
  left -= sqdSize;
  if (sqiSize > left) sqiSize = left;
  left -= sqiSize;
  parts.sqd = data + 8;
  parts.sqdSize = sqdSize;
  parts.sqi = parts.sqd + sqdSize;
  parts.sqiSize = sqiSize;
  parts.sql = parts.sqi + sqiSize;
  parts.sqlSize = left;
  return parts;
}

bool IsDeep(FindingCode code) { return code >= FindingCode::kSquishHashMismatch && code <= FindingCode::kSquishUnreachedFrames; }

// A running hash of each finding's code, severity, lines and count of cases,
// over all of them and over the standard ones alone, and the errors they
// count.
class HashingReporter : public CheckReporter {
 public:
  void Found(const Finding& finding) override {
    if (finding.lines.empty()) std::abort();  // every finding is shown somehow
    std::uint64_t h = Mix(kSeed, static_cast<std::uint64_t>(finding.code));
    h = Mix(h, static_cast<std::uint64_t>(finding.severity));
    h = Mix(h, finding.msgNums.size());
    for (const std::string& line : finding.lines) {
      for (unsigned char c : line) h = Mix(h, c);
      h = Mix(h, 0x100);
    }
    all = Mix(all, h);
    if (!IsDeep(finding.code)) standard = Mix(standard, h);
    errors += ErrorCount(finding);
  }
  std::uint64_t all = kSeed;
  std::uint64_t standard = kSeed;
  std::uint64_t errors = 0;

 private:
  static constexpr std::uint64_t kSeed = 0xcbf29ce484222325ull;
  static std::uint64_t Mix(std::uint64_t h, std::uint64_t value) { return (h ^ value) * 0x100000001b3ull; }
};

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
  Parts parts = Split(data, size);
  fuzz::WriteWholeFile(base + ".SQD", parts.sqd, parts.sqdSize);
  fuzz::WriteWholeFile(base + ".SQI", parts.sqi, parts.sqiSize);
  fuzz::WriteWholeFile(base + ".SQL", parts.sql, parts.sqlSize);

  HashingReporter reporter;
  AreaResult result = Check(base, false, reporter, kSqdBlockSize);
  if (!result.status.ok()) {
    // Reading a regular file cannot fail here, and memory is plenty: the one
    // stop these inputs may reach is the limit of messages.
    if (result.status.message().rfind("Cannot handle areas with more than ", 0) != 0) std::abort();
  } else {
    const AreaCounts& counts = result.counts;
    // Two frame ids never overlap, so frames lie at least 4 bytes apart.
    if (counts.scanned > parts.sqdSize / 4) std::abort();
    if (counts.active + counts.deleted != counts.scanned) std::abort();
    if (counts.active > kFuzzMessageLimit) std::abort();
  }
  if (result.counts.errors != reporter.errors) std::abort();

  // The deep check ends the same way, counts the same frames and leaves
  // every standard finding as it was, in its order. The size of the blocks
  // .SQD is read in changes nothing found.
  HashingReporter deep;
  AreaResult deepResult = Check(base, true, deep, kSqdBlockSize);
  if (deepResult.status.message() != result.status.message()) std::abort();
  if (deepResult.counts.scanned != result.counts.scanned || deepResult.counts.active != result.counts.active ||
      deepResult.counts.deleted != result.counts.deleted) {
    std::abort();
  }
  if (deep.standard != reporter.all) std::abort();
  if (deepResult.counts.errors != deep.errors) std::abort();
  HashingReporter narrow;
  AreaResult narrowResult = Check(base, true, narrow, 64);
  if (narrow.all != deep.all || narrowResult.counts.errors != deepResult.counts.errors) std::abort();
  return 0;
}
