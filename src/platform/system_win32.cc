#include "platform/system.h"

namespace quarvel::platform {

const char* HostOsName() { return "WIN"; }

}  // namespace quarvel::platform
