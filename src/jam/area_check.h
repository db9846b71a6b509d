// The check of one JAM area: every message header of .JHR in file order,
// tested against the fixed header, the earlier headers, the size of .JDT and
// the index in .JDX. Findings go through ShowMessage, the This-area fields
// are kept up to date, and the area's counts are added to the run totals.
#ifndef QUARVEL_JAM_AREA_CHECK_H_
#define QUARVEL_JAM_AREA_CHECK_H_

#include <cstdint>
#include <string>

namespace quarvel {

// Checks the area whose files are basePath + ".JHR", ".JDX" and ".JDT".
void CheckArea(const std::string& basePath);

// The number of active headers an area may hold before the run stops with
// "Cannot handle areas with more than N messages!"; 0 means no limit.
void SetMessageLimit(std::uint32_t limit);

}  // namespace quarvel

#endif  // QUARVEL_JAM_AREA_CHECK_H_
