// SPDX-License-Identifier: MIT
// The test of an area's lastread file (.JLR, one 16-byte record per user):
// part of the deep check.
#ifndef QUARVEL_JAM_LASTREAD_CHECK_H_
#define QUARVEL_JAM_LASTREAD_CHECK_H_

#include <cstdint>
#include <string>

#include "jam/check_reporter.h"

namespace quarvel {

// Reads the lastread file `jlrName` (found as the other files of the area
// are). A file that does not exist or is empty is fine: not every program
// keeps lastread records. A length that is not a whole number of records is
// an error; a record in use whose LastReadMsg or HighReadMsg lies above
// `highest` is a notice each (what a renumbering pack leaves behind: its
// user then sees no new mail).
void CheckLastread(const std::string& jlrName, std::uint64_t highest, CheckReporter& reporter,
                   ScanProgress& progress);

}  // namespace quarvel

#endif  // QUARVEL_JAM_LASTREAD_CHECK_H_
