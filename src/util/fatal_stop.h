// SPDX-License-Identifier: MIT
// The fatal stops of a run, each as the status that carries its kind and the
// message the screen, the lines, the log and the report show for it. Every
// such message is made here, so that one stop reads the same wherever it is
// met.
#ifndef QUARVEL_UTIL_FATAL_STOP_H_
#define QUARVEL_UTIL_FATAL_STOP_H_

#include <cstdint>
#include <string>

#include "util/status.h"

namespace quarvel::fatal_stops {

// Neither a source on the command line nor a configuration file to read.
Status NoAreaSource();
// The sources were read and named no JAM area.
Status NoJamAreas();
// A source named on the command line that cannot be opened.
Status CannotOpenSource(const std::string& name);
// A file given as MBSE's mareas.data whose header does not fit it.
Status NotAnMbseAreaFile(const std::string& name);
// The first bytes of the kelvo area file cannot be read.
Status AreaFileHeaderUnreadable();
// An area holds more active messages than `limit`.
Status TooManyMessages(std::uint32_t limit);
// The line shown after the stop of TooManyMessages: how to lift the limit.
const char* MessageLimitHint();
// The run was interrupted by `signal` (platform/interrupt.h).
Status Interrupted(int signal);
// The heap ran out while an area's tables grew.
Status CheckOutOfMemory();
// The buffer that holds a chunk of .JHR cannot be had.
Status HeaderBufferOutOfMemory();
// Reading .JHR failed after it was opened.
Status HeaderFileUnreadable();

}  // namespace quarvel::fatal_stops

#endif  // QUARVEL_UTIL_FATAL_STOP_H_
