#include "support/report_schema.h"

#include <cstdlib>
#include <filesystem>

#include "support/run_program.h"

namespace quarvel::testing {

namespace {

std::string SourceFile(const std::string& relative) { return std::string(QUARVEL_SOURCE_DIR) + "/" + relative; }

// The program `name` as found on PATH, or "".
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string entries = path != nullptr ? path : "";
  std::size_t start = 0;
  while (start <= entries.size()) {
    std::size_t end = entries.find(':', start);
    if (end == std::string::npos) end = entries.size();
    std::filesystem::path candidate = std::filesystem::path(entries.substr(start, end - start)) / name;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
    start = end + 1;
  }
  return "";
}

}  // namespace

std::string SchemaValidatorPython() {
  static const std::string python = [] {
    // Debian's interpreter first: its python3-jsonschema is what CI installs.
    for (std::string candidate : {std::string("/usr/bin/python3"), FindOnPath("python3")}) {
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
  return "validator exit " + std::to_string(run.exitCode) + ": " + run.out + run.err;
}

}  // namespace quarvel::testing
