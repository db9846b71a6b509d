// Whoever listens to a reader of an area source: the reader says what it is
// reading and what it could not understand; it never shows anything itself.
#ifndef QUARVEL_SOURCES_SOURCE_REPORTER_H_
#define QUARVEL_SOURCES_SOURCE_REPORTER_H_

#include <string_view>

namespace quarvel {

class SourceReporter {
 public:
  virtual ~SourceReporter() = default;
  // One line of text to show and log, such as "Reading Kelvo areafile".
  virtual void Message(std::string_view text) = 0;
};

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_SOURCE_REPORTER_H_
