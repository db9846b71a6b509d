// SPDX-License-Identifier: MIT
// The area check on arbitrary .JHR, .JDX and .JDT contents, without and
// with the deep check.
//
// Input layout: bytes 0-3 and 4-7 are the lengths of the .JHR and .JDX
// parts (unsigned 32-bit little-endian, each cut to what is left), then the
// .JHR bytes, the .JDX bytes, and the rest is the .JDT. An input shorter
// than 8 bytes is taken as a .JHR alone. The check reads nothing of the
// .JDT but its size, so its first bytes (up to 32 records and a bit) serve as
// the lastread file .JLR that the deep check reads.
#include <algorithm>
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

bool IsDeep(FindingCode code) { return code >= FindingCode::kTextPastEnd; }

// Sums up the findings without keeping them: a running hash of each
// finding's code, severity, lines and count of cases, one over all of them
// and one over the standard ones alone, and the errors they count.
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
  std::uint64_t errors = 0;  // as the findings count them

 private:
  static constexpr std::uint64_t kSeed = 0xcbf29ce484222325ull;
  static std::uint64_t Mix(std::uint64_t h, std::uint64_t value) { return (h ^ value) * 0x100000001b3ull; }
};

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
  Parts parts = Split(data, size);
  fuzz::WriteWholeFile(base + ".JHR", parts.jhr, parts.jhrSize);
  fuzz::WriteWholeFile(base + ".JDX", parts.jdx, parts.jdxSize);
  fuzz::WriteWholeFile(base + ".JDT", parts.jdt, parts.jdtSize);
  fuzz::WriteWholeFile(base + ".JLR", parts.jdt, std::min<std::size_t>(parts.jdtSize, 32 * 16 + 15));

  HashingReporter reporter;
  AreaResult result = Check(base, false, reporter);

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
  }
  // Every error is counted by a finding of its own.
  if (result.counts.errors != reporter.errors) std::abort();

  // The deep check ends the same way, counts the same headers and leaves
  // every standard finding as it was, in its order; every error it adds is
  // one its findings stand for. Recorded and replayed, as an area checked
  // ahead of its turn is, it says the same as told there and then.
  HashingReporter deep;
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
  HashingReporter replayed;
  record.Replay(replayed);
  if (replayed.all != deep.all || recordedResult.counts.errors != deepResult.counts.errors) std::abort();
  return 0;
}
