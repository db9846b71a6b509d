// SPDX-License-Identifier: MIT
// The fix (--fix) of arbitrary .JHR, .JDX, .JDT and .JLR contents in a
// scratch folder, held to its three promises: a base it mends checks clean
// (standard and deep), every intact message of the old base is in the new
// one (as the tests' independent reader finds them), and mending it again
// changes nothing. A fix given up leaves the base as it was. The input is
// laid out as for area_check_fuzzer.
#include <sys/stat.h>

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
  const fuzz::JamFiles parts = fuzz::WriteJamArea(base, data, size);
  // Only an area with errors is fixed.
  if (DeepErrors(base) == 0) return 0;

  const testing::Bytes oldJhr(parts.jhr.begin(), parts.jhr.end());
  const testing::Bytes oldJdx(parts.jdx.begin(), parts.jdx.end());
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
    if (parts.jhr.size() >= kFixedHeaderSize && IsJamSignature(parts.jhr.data())) {
      for (const Finding& finding : fix.findings) {
        if (finding.severity == Severity::kError) std::fprintf(stderr, "%s\n", finding.lines.front().c_str());
      }
      std::abort();
    }
    return 0;
  }
  // Clean after, every intact message kept, the old files in the backup.
  if (DeepErrors(base) != 0) std::abort();
  std::vector<std::string> missing = testing::MissingIntactMessages(oldJhr, parts.jdt.size(), Read(base + ".JHR"), fix.findings);
  for (const std::string& line : missing) std::fprintf(stderr, "%s\n", line.c_str());
  if (!missing.empty()) std::abort();
  if (Read(result.backupPath + "/area.JHR") != oldJhr || Read(result.backupPath + "/area.JDX") != oldJdx) std::abort();
  // And a second fix finds nothing to change.
  Collector again;
  if (Fix(base, again).outcome != repair::FixOutcome::kNothingToFix) std::abort();
  return 0;
}
