// SPDX-License-Identifier: MIT
// How a Squish area's check stands while writers work: the lock is byte 0
// of .SQD, and a writer that adds, moves or removes a message changes the
// sizes of .SQD, .SQI or .SQL, or the base header's counts and frame links.
#ifndef QUARVEL_SQUISH_SQUISH_STANDING_FORMAT_H_
#define QUARVEL_SQUISH_SQUISH_STANDING_FORMAT_H_

#include "jam/standing_check.h"

namespace quarvel {

// Squish's StandingFormat: the check is CheckSquishArea, with the scratch's
// Squish part.
const StandingFormat& SquishStandingFormat();

}  // namespace quarvel

#endif  // QUARVEL_SQUISH_SQUISH_STANDING_FORMAT_H_
