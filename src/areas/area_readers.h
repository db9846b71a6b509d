// The three configuration files that can list the areas of a run, tried in
// this order when no base path is given. Each reader appends the JAM areas of
// its file to `list` in file order and returns -1 when its file cannot be
// opened, 0 otherwise (whatever it found). A reader may end the process with
// exit code 254. `fileName` is looked up as the platform finds names: an exact
// match first, else one that differs only in letter case.
#ifndef QUARVEL_AREAS_AREA_READERS_H_
#define QUARVEL_AREAS_AREA_READERS_H_

#include <string>

#include "areas/area_list.h"

namespace quarvel {

int ReadKelvoAreaFile(AreaList& list, const std::string& fileName = "areafile.kv");
int ReadFastEchoConfig(AreaList& list, const std::string& fileName = "fastecho.cfg");
int ReadXmailAreas(AreaList& list, const std::string& fileName = "areas.xm");

}  // namespace quarvel

#endif  // QUARVEL_AREAS_AREA_READERS_H_
