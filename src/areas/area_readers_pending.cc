// TEMPORARY until the configuration readers land.
#include "areas/area_readers.h"

namespace quarvel {
int ReadKelvoAreaFile(AreaList&, const std::string&) { return -1; }
int ReadFastEchoConfig(AreaList&, const std::string&) { return -1; }
int ReadXmailAreas(AreaList&, const std::string&) { return -1; }
}  // namespace quarvel
