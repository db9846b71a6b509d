// The check of one JAM area: every message header of .JHR in file order,
// tested against the fixed header, the earlier headers, the size of .JDT and
// the index in .JDX. Findings go to the reporter as they are made; the counts
// come back in the result.
#ifndef QUARVEL_JAM_AREA_CHECK_H_
#define QUARVEL_JAM_AREA_CHECK_H_

#include <cstdint>
#include <string>

#include "jam/area_result.h"
#include "jam/check_reporter.h"

namespace quarvel {

struct CheckOptions {
  // The number of active headers an area may hold before the run stops with
  // "Cannot handle areas with more than N messages!"; 0 means no limit.
  std::uint32_t messageLimit = 16000;
  // Also run the deep check (--deep, jam/deep_check.h): its findings come
  // after the standard ones of each header and of the area, which stay the
  // same with it as without it.
  bool deep = false;
  // Threads the deep check may use besides the caller's (DeepHeaderStream);
  // -1: as many as the CPUs allow (DefaultDeepHelpers).
  int deepHelpers = -1;
};

// Checks the area whose files are basePath + ".JHR", ".JDX" and ".JDT" (and
// with the deep check ".JLR"). A
// fatal stop met on the way (the message limit, an exhausted heap, a failed
// read of .JHR) ends the check at once and is the result's status; the
// files are closed in every case.
AreaResult CheckArea(const std::string& basePath, const CheckOptions& options, CheckReporter& reporter);

}  // namespace quarvel

#endif  // QUARVEL_JAM_AREA_CHECK_H_
