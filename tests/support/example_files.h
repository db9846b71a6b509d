// SPDX-License-Identifier: MIT
// The example areas of examples/ as a test takes them: the files that are
// examples (the areas' .JHR, .JDX, .JDT and .JLR, the configuration files
// areafile.kv, fastecho.cfg and areas.xm), never what a run in examples/ may
// have left there: the README's quick start leaves QUARVEL.LOG, and a run
// with --report a report or its temporary file.
#ifndef QUARVEL_TESTS_SUPPORT_EXAMPLE_FILES_H_
#define QUARVEL_TESTS_SUPPORT_EXAMPLE_FILES_H_

#include <string>
#include <vector>

namespace quarvel::testing {

// Whether a file of this name is one of the examples (letter case aside).
bool IsExampleFile(const std::string& name);

// The example files in `from`, sorted by name.
std::vector<std::string> ExampleFiles(const std::string& from);

// Copies the example files of `from` (by default the source tree's
// examples/) into the directory `to`, which is created when missing.
void CopyExamples(const std::string& to, const std::string& from = std::string(QUARVEL_SOURCE_DIR) + "/examples");

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_EXAMPLE_FILES_H_
