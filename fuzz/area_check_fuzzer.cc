// The area check on arbitrary .JHR, .JDX and .JDT contents, without and
// with the deep check.
//
// Input layout: bytes 0-3 and 4-7 are the lengths of the .JHR and .JDX
// parts (unsigned 32-bit little-endian, each cut to what is left), then the
// .JHR bytes, the .JDX bytes, and the rest is the .JDT. An input shorter
// than 8 bytes is taken as a .JHR alone. The check reads nothing of the
// .JDT but its size, so the same bytes serve as the lastread file .JLR that
// the deep check reads.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

// Keeps every finding's code, severity, lines and count of cases.
class KeepingReporter : public CheckReporter {
 public:
  struct Kept {
    FindingCode code;
    Severity severity;
    std::vector<std::string> lines;
    std::size_t cases;
    bool operator==(const Kept&) const = default;
  };
  void Found(const Finding& finding) override {
    if (finding.lines.empty()) std::abort();  // every finding is shown somehow
    kept.push_back({finding.code, finding.severity, finding.lines, finding.msgNums.size()});
    errors += ErrorCount(finding);
  }
  std::vector<Kept> kept;
  std::uint64_t errors = 0;  // as the findings count them
};

bool IsDeep(FindingCode code) { return code >= FindingCode::kTextPastEnd; }

AreaResult Check(const std::string& base, bool deep, int helpers, KeepingReporter& reporter) {
  CheckOptions options;
  options.messageLimit = kFuzzMessageLimit;
  options.deep = deep;
  options.deepHelpers = helpers;
  fuzz::NewHandles handles;
  AreaResult result = CheckArea(base, options, reporter);
  handles.AbortIfLeft();
  return result;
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
  fuzz::WriteWholeFile(base + ".JLR", parts.jdt, parts.jdtSize);

  KeepingReporter reporter;
  AreaResult result = Check(base, false, 0, reporter);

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
  // Every error is a finding of its own.
  if (result.counts.errors != reporter.errors) std::abort();

  // The deep check ends the same way, counts the same headers and leaves
  // every standard finding as it was, in its order; every error it adds is
  // one its findings stand for. With helper threads it says the same as
  // without.
  KeepingReporter deep;
  AreaResult deepResult = Check(base, true, 0, deep);
  if (deepResult.status.message() != result.status.message()) std::abort();
  if (deepResult.counts.scanned != result.counts.scanned || deepResult.counts.active != result.counts.active ||
      deepResult.counts.deleted != result.counts.deleted) {
    std::abort();
  }
  std::vector<KeepingReporter::Kept> standard;
  for (const KeepingReporter::Kept& kept : deep.kept) {
    if (!IsDeep(kept.code)) standard.push_back(kept);
  }
  if (standard != reporter.kept) std::abort();
  if (deepResult.counts.errors != deep.errors) std::abort();
  KeepingReporter threaded;
  AreaResult threadedResult = Check(base, true, 2, threaded);
  if (threaded.kept != deep.kept || threadedResult.counts.errors != deepResult.counts.errors) std::abort();
  return 0;
}
