// SPDX-License-Identifier: MIT
// Checks reports written by the program against the JSON Schema in
// docs/report.schema.json with a real validator (Python's jsonschema).
#ifndef QUARVEL_TESTS_SUPPORT_REPORT_SCHEMA_H_
#define QUARVEL_TESTS_SUPPORT_REPORT_SCHEMA_H_

#include <string>
#include <vector>

namespace quarvel::testing {

// A Python with the jsonschema module ("" when there is none).
std::string SchemaValidatorPython();

// Validates every file of `reports` in one run of the validator. Returns ""
// when all are valid, else what the validator said.
std::string ValidateReports(const std::vector<std::string>& reports);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_REPORT_SCHEMA_H_
