// SPDX-License-Identifier: MIT
#include "support/report_schema.h"

#include "support/find_program.h"
#include "support/run_program.h"

namespace quarvel::testing {

namespace {

// Looks for a Python that can import jsonschema, then runs the source tree's validator script once
// over all the reports and turns its exit code into an empty string or an error text.
std::string SourceFile(const std::string& relative) { return std::string(QUARVEL_SOURCE_DIR) + "/" + relative; }

}  // namespace

std::string SchemaValidatorPython() {
  // The search runs on the first call only. A failed one is remembered too, so later calls return
  // "" without starting a process.
  static const std::string python = [] {
    // Debian's interpreter first: its python3-jsonschema is what CI installs.
    for (std::string candidate : {std::string("/usr/bin/python3"), FindInPath("python3")}) {
      if (candidate.empty()) continue;
      ProgramResult probe = RunProgram({candidate, "-c", "import jsonschema"}, {.timeoutSeconds = 60});
      if (probe.exitCode == 0) return candidate;
    }
    return std::string();
  }();
  return python;
}

std::string ValidateReports(const std::vector<std::string>& reports) {
  std::string python = SchemaValidatorPython();
  if (python.empty()) return "no Python with the jsonschema module";
  std::vector<std::string> argv = {python, SourceFile("tests/support/validate_report.py"),
                                   SourceFile("docs/report.schema.json")};
  argv.insert(argv.end(), reports.begin(), reports.end());
  ProgramResult run = RunProgram(argv, {.timeoutSeconds = 120});
  if (run.exitCode == 0) return "";
  // A validator that could not be started keeps the exit code -1 and so ends up here, not among
  // the valid reports.
  return "validator exit " + std::to_string(run.exitCode) + ": " + run.out + run.err;
}

}  // namespace quarvel::testing
