// SPDX-License-Identifier: MIT
// Whoever listens to a reader of an area source: the reader says what it is
// reading, what it could not understand and which areas it passed over; it
// never shows anything itself.
#ifndef QUARVEL_SOURCES_SOURCE_REPORTER_H_
#define QUARVEL_SOURCES_SOURCE_REPORTER_H_

#include <string_view>

#include "sources/skipped_areas.h"

namespace quarvel {

class SourceReporter {
 public:
  virtual ~SourceReporter() = default;
  // One line of text to show and log, such as "Reading Kelvo areafile".
  virtual void Message(std::string_view text) = 0;
  // A line about a part of the source that could not be understood or read
  // ("FILE:LINE: what is wrong"): shown and logged like a message, and also
  // by a quiet run, since what it would have listed is not checked.
  virtual void Problem(std::string_view text) { Message(text); }
  // An area of the source, with `tag`, that is not JAM and is not checked.
  virtual void AreaPassedOver(SkippedType type, std::string_view tag) { (void)type, (void)tag; }
};

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_SOURCE_REPORTER_H_
