// SPDX-License-Identifier: MIT
// The area lists of a reader and of two BBSes that keep their areas as JAM
// bases: GoldED+'s golded.cfg, MBSE's (and FTNd's) mareas.data, and
// ViSiON/3's message_areas.json. Each reader appends the areas its source
// holds to `list` in the source's order and tells its progress, and every
// part it cannot understand, to `reporter`; such a part is passed over.
// `opened` false: the source itself could not be opened, and nothing was
// appended or shown.
#ifndef QUARVEL_SOURCES_BBS_SOURCES_H_
#define QUARVEL_SOURCES_BBS_SOURCES_H_

#include <functional>
#include <string>

#include "sources/area_list.h"
#include "sources/area_readers.h"
#include "sources/area_sources.h"
#include "sources/source_reporter.h"

namespace quarvel {

// --mbse without =FILE: $MBSE_ROOT/etc/mareas.data when MBSE_ROOT is set and
// not empty, else $FTND_ROOT/etc/mareas.data likewise, else
// /opt/mbse/etc/mareas.data.
std::string DefaultMbseAreaFile(const EnvironmentLookup& environment);

// MBSE's mareas.data: every active area with a base path, its tag the echo
// tag (the area's name when it has none). A file whose header does not lay
// out whole records over the file is a fatal stop.
ReadOutcome ReadMbseAreas(AreaList& list, const std::string& fileName, SourceReporter& reporter);

// --vision3[=DIR]: the message areas file of the ViSiON/3 BBS whose root
// directory is `root`, DIR/configs/message_areas.json.
std::string Vision3AreaFile(const std::string& root);

// ViSiON/3's message_areas.json below `root`: every area of its list, its
// tag the "tag", its base path the "base_path" as ViSiON/3 resolves it.
// `opened` false: the file cannot be opened.
ReadOutcome ReadVision3Areas(AreaList& list, const std::string& root, SourceReporter& reporter);

// What a golded.cfg may refer to beyond its own lines.
struct GoldedContext {
  EnvironmentLookup environment;  // may be empty: then no variable is set
  std::string os;                 // "UNIX", or "WIN" on Windows: which IF words hold
};

// --golded without =FILE: the file GoldED+ for Linux looks for, in its order:
// $GOLDED, else $GED (a file, or a directory holding golded.conf or
// golded.cfg); else golded.conf or golded.cfg in ~/fido/etc/, ~/ftn/etc/,
// ~/.golded/ and the current directory; else golded.cfg (which then cannot
// be opened). `exists` tells whether a name is a regular file, `isDirectory`
// whether it is a directory.
std::string DefaultGoldedFile(const EnvironmentLookup& environment,
                              const std::function<bool(const std::string&)>& exists,
                              const std::function<bool(const std::string&)>& isDirectory);

// GoldED+'s golded.cfg: the JAM and Squish areas of its AREADEF lines, and
// those of the fidoconfig and CrashMail files its AREAFILE lines name, in
// file order with includes in place.
ReadOutcome ReadGoldedConfig(AreaList& list, const std::string& fileName, const GoldedContext& context,
                             SourceReporter& reporter);

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_BBS_SOURCES_H_
