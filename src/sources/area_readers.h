// SPDX-License-Identifier: MIT
// The three configuration files that can list the areas of a run, tried in
// this order when no base path is given. Each reader appends the JAM areas of
// its file to `list` in file order and tells its progress to `reporter`.
// `fileName` is looked up as the platform finds names: an exact match first,
// else one that differs only in letter case.
#ifndef QUARVEL_SOURCES_AREA_READERS_H_
#define QUARVEL_SOURCES_AREA_READERS_H_

#include <string>

#include "sources/area_list.h"
#include "sources/source_reporter.h"
#include "util/status.h"

namespace quarvel {

constexpr const char* kKelvoFileName = "areafile.kv";
constexpr const char* kFastEchoFileName = "fastecho.cfg";
constexpr const char* kXmailFileName = "areas.xm";

// What a reader hands back: whether its file could be opened (when not, the
// next source is tried and nothing was shown), and a fatal stop it met.
struct ReadOutcome {
  bool opened = false;
  Status status;
};

ReadOutcome ReadKelvoAreaFile(AreaList& list, const std::string& fileName, SourceReporter& reporter);
ReadOutcome ReadFastEchoConfig(AreaList& list, const std::string& fileName, SourceReporter& reporter);
ReadOutcome ReadXmailAreas(AreaList& list, const std::string& fileName, SourceReporter& reporter);

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_AREA_READERS_H_
