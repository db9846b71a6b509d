// SPDX-License-Identifier: MIT
#include "util/fatal_stop.h"

#include "util/format.h"

namespace quarvel::fatal_stops {

// Builds the Status for each fatal stop by pairing a StatusCode with its text. Stops that share a
// code differ in their words alone, so a caller that branches on the code treats them alike. The
// functions keep no state, and those that take an argument put it into the message.
Status NoAreaSource() {
  return Status::Stop(StatusCode::kFatalStop, "No command line parameters & no areafile found!");
}

Status NoJamAreas() { return Status::Stop(StatusCode::kFatalStop, "No JAM areas found.."); }

Status CannotOpenSource(const std::string& name) {
  return Status::Stop(StatusCode::kCannotOpen, FormatMessage("Can't open %s!", name.c_str()));
}

Status NotAnMbseAreaFile(const std::string& name) {
  return Status::Stop(StatusCode::kReadError, name + ": not an MBSE area file");
}

Status AreaFileHeaderUnreadable() { return Status::Stop(StatusCode::kReadError, "Error reading AREAFILE header"); }

// The cast makes the argument match %lu, as std::uint32_t need not be unsigned long.
Status TooManyMessages(std::uint32_t limit) {
  return Status::Stop(StatusCode::kMessageLimit, FormatMessage("Cannot handle areas with more than %lu messages!",
                                                               static_cast<unsigned long>(limit)));
}

// A plain string and not a Status: it adds advice to a stop and is no stop itself.
const char* MessageLimitHint() { return "Give --max-messages=N to raise the limit, 0 for none."; }

Status Interrupted(int signal) {
  return Status::Stop(StatusCode::kInterrupted, FormatMessage("Interrupted by signal %d", signal));
}

Status CheckOutOfMemory() { return Status::Stop(StatusCode::kOutOfMemory, "Out of memory!"); }

// Carries the same code as CheckOutOfMemory; only the text tells the two apart.
Status HeaderBufferOutOfMemory() { return Status::Stop(StatusCode::kOutOfMemory, "Error: out of memory!"); }

Status HeaderFileUnreadable() { return Status::Stop(StatusCode::kReadError, "Error reading header file!"); }

}  // namespace quarvel::fatal_stops
