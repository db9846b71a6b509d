// SPDX-License-Identifier: MIT
// The fix (--fix) of arbitrary .JHR, .JDX, .JDT and .JLR contents in a
// scratch folder, held to its three promises: a base it mends checks clean
// (standard and deep), every intact message of the old base is in the new
// one (as the tests' independent reader finds them), and mending it again
// changes nothing. A fix given up leaves the base as it was. The input is
// laid out as for area_check_fuzzer.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "jam/area_check.h"
#include "jam/jam_format.h"
#include "repair/area_fix.h"
#include "support/intact_messages.h"

using namespace quarvel;

namespace {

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
  std::size_t jhrSize = std::min<std::size_t>(DecodeFixed32(data), left);
  left -= jhrSize;
  std::size_t jdxSize = std::min<std::size_t>(DecodeFixed32(data + 4), left);
  left -= jdxSize;
  parts.jhr = data + 8;
  parts.jhrSize = jhrSize;
  parts.jdx = parts.jhr + jhrSize;
  parts.jdxSize = jdxSize;
  parts.jdt = parts.jdx + jdxSize;
  parts.jdtSize = left;
  return parts;
}

// Keeps the findings of a fix, and counts the errors of a check.
class Collector : public CheckReporter {
 public:
  void Found(const Finding& finding) override {
    if (finding.lines.empty()) std::abort();
    errors += ErrorCount(finding);
    findings.push_back(finding);
  }
  std::vector<Finding> findings;
  std::uint32_t errors = 0;
};

std::uint32_t DeepErrors(const std::string& base) {
  CheckOptions options;
  options.messageLimit = 0;
  options.deep = true;
  Collector collector;
  fuzz::NewHandles handles;
  AreaResult result = CheckArea(base, options, collector);
  handles.AbortIfLeft();
  if (!result.status.ok()) std::abort();
  return collector.errors;
}

testing::Bytes Read(const std::string& path) {
  testing::Bytes bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

repair::FixResult Fix(const std::string& base, Collector& collector) {
  static int runs = 0;
  repair::FixOptions options;
  options.backupDir = fuzz::WorkDir() + "/backup";
  options.runFolder = std::to_string(++runs);
  options.waitSeconds = 0;
  fuzz::NewHandles handles;
  repair::FixResult result = repair::FixArea(base, options, collector);
  handles.AbortIfLeft();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string base = fuzz::WorkDir() + "/area";
  std::filesystem::remove_all(fuzz::WorkDir() + "/backup");
  Parts parts = Split(data, size);
  fuzz::WriteWholeFile(base + ".JHR", parts.jhr, parts.jhrSize);
  fuzz::WriteWholeFile(base + ".JDX", parts.jdx, parts.jdxSize);
  fuzz::WriteWholeFile(base + ".JDT", parts.jdt, parts.jdtSize);
  fuzz::WriteWholeFile(base + ".JLR", parts.jdt, std::min<std::size_t>(parts.jdtSize, 32 * 16 + 15));
  // Only an area with errors is fixed.
  if (DeepErrors(base) == 0) return 0;

  const testing::Bytes oldJhr(parts.jhr, parts.jhr + parts.jhrSize);
  const testing::Bytes oldJdx(parts.jdx, parts.jdx + parts.jdxSize);
  const testing::Bytes oldJlr = Read(base + ".JLR");
  Collector fix;
  repair::FixResult result = Fix(base, fix);
  for (const char* ext : {".JHR.quarvel-new", ".JDX.quarvel-new", ".JLR.quarvel-new", ".QFJ"}) {
    if (std::filesystem::exists(base + ext)) std::abort();  // nothing left behind
  }
  if (result.outcome != repair::FixOutcome::kFixed) {
    // Given up: the base is as it was. The one reason a base may give, but
    // for a fixed header that is none, is a fault of the fix itself; what
    // the fix said goes with the input left in fuzz/out.
    if (Read(base + ".JHR") != oldJhr || Read(base + ".JDX") != oldJdx || Read(base + ".JLR") != oldJlr) std::abort();
    if (parts.jhrSize >= kFixedHeaderSize && IsJamSignature(parts.jhr)) {
      for (const Finding& finding : fix.findings) {
        if (finding.severity == Severity::kError) std::fprintf(stderr, "%s\n", finding.lines.front().c_str());
      }
      std::abort();
    }
    return 0;
  }
  // Clean after, every intact message kept, the old files in the backup.
  if (DeepErrors(base) != 0) std::abort();
  std::vector<std::string> missing = testing::MissingIntactMessages(oldJhr, parts.jdtSize, Read(base + ".JHR"), fix.findings);
  for (const std::string& line : missing) std::fprintf(stderr, "%s\n", line.c_str());
  if (!missing.empty()) std::abort();
  if (Read(result.backupPath + "/area.JHR") != oldJhr || Read(result.backupPath + "/area.JDX") != oldJdx) std::abort();
  // And a second fix finds nothing to change.
  Collector again;
  if (Fix(base, again).outcome != repair::FixOutcome::kNothingToFix) std::abort();
  return 0;
}
