#include "driver/run_totals.h"

namespace quarvel {

RunTotals runTotals;

}  // namespace quarvel
