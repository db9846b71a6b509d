#include "platform/system.h"

namespace quarvel::platform {

const char* HostOsName() { return "UNIX"; }

}  // namespace quarvel::platform
