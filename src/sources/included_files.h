// SPDX-License-Identifier: MIT
// The files a configuration with includes has read, each known by the file
// it is rather than by how a line names it, so that a file included a second
// time (through a link, "." and "..", or another spelling) is seen and not
// read again: configurations that include themselves would never end.
#ifndef QUARVEL_SOURCES_INCLUDED_FILES_H_
#define QUARVEL_SOURCES_INCLUDED_FILES_H_

#include <set>
#include <string>

#include "sources/source_reporter.h"

namespace quarvel {

class IncludedFiles {
 public:
  // Notes `fileName`, already read, as read (the main file).
  void Add(const std::string& fileName);
  // Reads `fileName` into *text and notes it. False when it was read before
  // or cannot be opened, with *why saying which ("FILE is included a second
  // time", "can't open include file FILE").
  bool Read(const std::string& fileName, std::string* text, std::string* why, SourceReporter& reporter);

 private:
  // The path with links and "." and ".." resolved where it exists.
  static std::string Identity(const std::string& fileName);
  std::set<std::string> read_;
};

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_INCLUDED_FILES_H_
