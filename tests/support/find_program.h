// SPDX-License-Identifier: MIT
// Programs on the machine that tests use as peers or helpers.
#ifndef QUARVEL_TESTS_SUPPORT_FIND_PROGRAM_H_
#define QUARVEL_TESTS_SUPPORT_FIND_PROGRAM_H_

#include <string>

namespace quarvel::testing {

// The executable `name` in one of the directories of $PATH; empty if none.
std::string FindInPath(const std::string& name);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_FIND_PROGRAM_H_
