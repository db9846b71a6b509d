// The area lists of a reader and of two BBSes that keep their areas as JAM
// bases: GoldED+'s golded.cfg, MBSE's (and FTNd's) mareas.data, and
// ViSiON/3's message_areas.json. Each reader appends the areas its source
// holds to `list` in the source's order and tells its progress, and every
// part it cannot understand, to `reporter`; such a part is passed over.
// `opened` false: the source itself could not be opened, and nothing was
// appended or shown.
#ifndef QUARVEL_SOURCES_BBS_SOURCES_H_
#define QUARVEL_SOURCES_BBS_SOURCES_H_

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

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_BBS_SOURCES_H_
